// Undo and redo as the window offers them: the step's words in the question, the refusal that names
// the rows changed since, and the reload of what shows the tables the step touched.
#include "framework/record_form.h"

#include "framework/undo_store.h"
#include "platform/sys/errors.h"
#include "platform/ui/dialogs.h"

namespace framework {

void RecordForm::recordSteps() {
    if (dm().undo || !dm().csq.isOpen()) return;
    dm().undo = std::make_unique<UndoStore>(dm().csq, traits_.name);
    dm().undo->defaultText = [this](const db::Changeset& changes) { return stepText(changes); };
}

QString RecordForm::stepText(const db::Changeset& changes) {
    const std::vector<db::TableChange>& tables = changes.tables();
    if (tables.size() == 1 && tables[0].rows.size() == 1) {
        // One row: its table, its number and what became of it.
        const db::RowChange& row = tables[0].rows[0];
        const QString what = !row.before ? QStringLiteral("登録") : !row.after ? QStringLiteral("削除") : QStringLiteral("修正");
        return QStringLiteral("%1 %2 の%3").arg(tableCaption(tables[0].table)).arg(row.number()).arg(what);
    }
    QStringList captions;
    std::size_t rows = 0;
    for (const db::TableChange& t : tables) {
        captions << tableCaption(t.table);
        rows += t.rows.size();
    }
    for (const db::TableSwap& t : changes.swaps()) {
        captions << tableCaption(t.table);
        rows += t.rows.size();
    }
    return QStringLiteral("%1 の変更 (%2 行)").arg(captions.join(QStringLiteral("・"))).arg(rows);
}

void RecordForm::describeStep(const QString& text) {
    if (dm_ && dm_->undo) dm_->undo->describe(text);
}

QString RecordForm::tableCaption(const QString& table) {
    try {
        db::Statement q = dm().csq.prepare(QStringLiteral("select TYO from AAATBN where TNAM = :p0"));
        q.bind(1, db::Value::of(table));
        if (q.next()) {
            const QString caption = QString::fromUtf8(q.text(0).data(), static_cast<qsizetype>(q.text(0).size())).trimmed();
            q.next();
            if (!caption.isEmpty()) return caption;
        }
    } catch (const db::DatabaseError&) {
        // No catalog to read: the table goes by its own name.
    }
    return table;
}

void RecordForm::reloadTables(const QStringList&) {}

void RecordForm::undoLast(bool redo) {
    recordSteps();
    UndoStore* store = dm().undo.get();
    if (!store) return;
    const std::optional<UndoStep> step = redo ? store->nextRedo() : store->nextUndo();
    if (!step) {
        ui::dialogs().message(redo ? QStringLiteral("やり直せる操作はありません") : QStringLiteral("元に戻せる操作はありません"));
        return;
    }
    const QString question = redo ? QStringLiteral("「%1」をやり直しますか?") : QStringLiteral("「%1」を元に戻しますか?");
    if (!ui::dialogs().question(question.arg(step->text), ui::Answer::No)) return;
    try {
        if (redo)
            store->redo(*step);
        else
            store->undo(*step);
    } catch (const db::ChangesetConflict& e) {
        QStringList rows;
        for (const db::ChangedRows& changed : e.rows()) {
            // A long list is cut after the first numbers, with how many more there are.
            constexpr std::size_t kNamed = 10;
            QStringList numbers;
            for (std::size_t i = 0; i < changed.numbers.size() && i < kNamed; ++i) numbers << QString::number(changed.numbers[i]);
            if (changed.numbers.size() > kNamed) numbers << QStringLiteral("ほか %1 行").arg(changed.numbers.size() - kNamed);
            rows << QStringLiteral("%1 の 番号 %2").arg(tableCaption(changed.table), numbers.join(QStringLiteral(", ")));
        }
        throw sys::Error(QString(),
                         QStringLiteral("「%1」を%2: %3 の行が、そのあとで変更されています")
                             .arg(step->text, redo ? QStringLiteral("やり直せません") : QStringLiteral("元に戻せません"),
                                  rows.join(QStringLiteral("、"))),
                         QStringLiteral("何も変更していません。一覧で今の内容を確かめてください"));
    }
    reloadTables(step->tables);
}

}  // namespace framework
