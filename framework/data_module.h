// The base of the programs' data modules: the one connection and the framework's own queries.
#pragma once

#include "platform/db/database.h"

#include <memory>

namespace framework {

class UndoStore;

class DataModule {
public:
    // withLookupQuery: the program looks tables up in its own query qq instead of qw.
    explicit DataModule(bool withLookupQuery = false);
    virtual ~DataModule();
    DataModule(const DataModule&) = delete;
    DataModule& operator=(const DataModule&) = delete;

    db::Connection csq;  // the one database connection
    db::Query qw;        // work query: existence checks, counts, highest keys, CSV export
    db::Query qst;       // column query: the current table's catalog rows in order
    std::unique_ptr<db::Query> qq;  // the table lookup query of programs that have one
    // The undo steps of the program's window, once it has started; goes before the connection.
    std::unique_ptr<UndoStore> undo;

    // The query that runs the catalog table lookup: qq when the program has it, else qw.
    db::Query& lookupQuery() { return qq ? *qq : qw; }
};

}  // namespace framework
