// The executor of the form: one statement of sqw run and committed (or undone alone inside a
// batch), and the batch that makes one user action a single write transaction.
#include "framework/record_form.h"

#include "platform/sys/errors.h"
#include "platform/ui/controls.h"

namespace framework {

void RecordForm::uexSql() {
    db::Connection& c = dm().csq;
    const bool batched = batchDepth_ > 0;
    static const QString point = QStringLiteral("uexsql");
    ui::BusyCursor busy;
    try {
        // A statement alone is a transaction of its own, so that its undo step is recorded in it.
        if (batched)
            c.savepoint(point);
        else
            c.beginTransaction();
        {
            // Exactly one statement: text after it is refused, never run.
            db::Statement statement = c.prepare(sqw);
            statement.execute();
        }
        if (batched)
            c.release(point);
        else
            c.commit();
    } catch (...) {
        if (batched)
            c.rollbackTo(point);
        else
            c.rollback();
        throw;
    }
}

void RecordForm::storeCorrection(const QString& number) {
    Batch batch(*this);
    uexSql();
    const int changed = dm().csq.changes();
    if (changed == 0)
        throw sys::Error(QString(), QStringLiteral("番号 %1 の行が見つからないため、修正を登録できません").arg(number),
                         QStringLiteral("一覧を開き直し、修正する行を選び直してください"));
    if (changed > 1)
        throw sys::Error(QString(),
                         QStringLiteral("番号 %1 の行が %2 行あり、修正するとすべてが同じ内容になるため、登録しませんでした")
                             .arg(number)
                             .arg(changed),
                         QStringLiteral("CSV ファイルで番号が重ならないように直してから読み込み直してください"));
    batch.commit();
}

void RecordForm::inWriteTransaction(const std::function<void()>& work) {
    Batch batch(*this);
    work();
    batch.commit();
}

namespace {

// The savepoint that holds the part of a batch nested at depth (2 and on).
QString batchPoint(int depth) { return QStringLiteral("batch%1").arg(depth); }

}  // namespace

RecordForm::Batch::Batch(RecordForm& f) : f_(f) {
    db::Connection& c = f_.dm().csq;
    if (f_.batchDepth_ == 0) {
        c.beginTransaction();
        f_.batchCatalog_.clear();
    } else {
        c.savepoint(batchPoint(f_.batchDepth_ + 1));
    }
    depth_ = ++f_.batchDepth_;
}

RecordForm::Batch::~Batch() {
    if (!done_) {
        --f_.batchDepth_;
        if (depth_ == 1) {
            f_.dm().csq.rollback();
            f_.batchCatalog_.clear();
        } else {
            f_.dm().csq.rollbackTo(batchPoint(depth_));
        }
    }
}

void RecordForm::Batch::commit() {
    if (done_) return;
    if (depth_ == 1)
        f_.dm().csq.commit();
    else
        f_.dm().csq.release(batchPoint(depth_));
    done_ = true;
    --f_.batchDepth_;
    if (f_.batchDepth_ == 0) f_.batchCatalog_.clear();
}

}  // namespace framework
