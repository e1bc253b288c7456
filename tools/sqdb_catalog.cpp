// sqdb-catalog [DEFINITION-FOLDER]: rebuilds the table catalog (AAATBN, AAATST) of SQDB.DB in the
// current directory from tbl.csv and tblstrc.csv, through the framework's own catalog rebuild.
#include "framework/record_form.h"
#include "platform/ui/dialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <cstdio>
#include <exception>

namespace {

// The framework's form without a window: it only runs the catalog rebuild.
class CatalogForm : public framework::RecordForm {
public:
    CatalogForm() : RecordForm(traits()) {}

private:
    static framework::ProgramTraits traits() {
        framework::ProgramTraits t;
        t.name = QStringLiteral("sqdb-catalog");
        t.rebuildClosing = QStringLiteral("ﾃｰﾌﾞﾙ作成を終了しました");
        return t;
    }
    QString startupMarkerText() const override { return {}; }
    QString startupMarkerDesign() const override { return {}; }
    void startupSteps() override {}
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() > 2 || (args.size() == 2 && args[1].startsWith(QLatin1Char('-')))) {
        std::fprintf(stderr, "usage: sqdb-catalog [DEFINITION-FOLDER]\n"
                             "Rebuilds the table catalog of SQDB.DB in the current directory.\n");
        return 2;
    }
    ui::TerminalDialogs terminal;
    ui::setDialogs(&terminal);
    framework::DataModule dm;
    CatalogForm form;
    form.attachDataModule(dm);
    form.setDefinitionFolder(args.size() == 2 ? args[1] : QStringLiteral(SHIPPED_CATALOG_DIR));
    try {
        dm.csq.setDatabase(QDir::current().filePath(QStringLiteral("SQDB.DB")));
        form.uqTst(3);
    } catch (const sys::Error& e) {
        terminal.error(e.text());
        return 2;
    } catch (const std::exception& e) {
        terminal.error(QString::fromUtf8(e.what()));
        return 2;
    }
    return form.rebuildProblems().isEmpty() ? 0 : 1;
}
