// The base of the programs' data modules: the one connection and the framework's own queries.
#include "framework/data_module.h"

#include "framework/undo_store.h"

namespace framework {

DataModule::DataModule(bool withLookupQuery) : qw(csq), qst(csq) {
    if (withLookupQuery) qq = std::make_unique<db::Query>(csq);
}

DataModule::~DataModule() {
    undo.reset();
    qst.close();
    qw.close();
    if (qq) qq->close();
    csq.close();
}

}  // namespace framework
