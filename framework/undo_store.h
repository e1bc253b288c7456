// The undo steps of one program, kept in SQDB.DB in a table of their own (outside the catalog):
// each committed action's changeset stored in the action's own transaction, undone and redone whole.
#pragma once

#include "platform/db/changeset.h"
#include "platform/db/connection.h"
#include "platform/sys/process_identity.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace framework {

// A stored step: its number, what it did in words and the tables it touched.
struct UndoStep {
    qint64 seq = 0;
    QString text;
    QStringList tables;
};

// Records every transaction committed on the connection that changed a table of the program's
// records (not the catalog, not the steps themselves) as one step of the program. The newest
// steps are kept: at most maxSteps of the program, and at most maxBytes of their changes, the
// oldest dropped first. A new step drops the program's undone steps (nothing left to redo).
class UndoStore : public db::TransactionObserver {
public:
    // The table of the steps; the catalog does not list it and no CSV file holds it.
    static const QString kTable;

    // Observes c's transactions on behalf of program until destroyed, its steps taken by the
    // window of the process owner (sys::processIdentity), this process unless told. A window
    // undoes and redoes its own steps and those of the program's windows that have ended, never
    // the steps of another window still open.
    UndoStore(db::Connection& c, QString program, QString owner = sys::thisProcess());
    ~UndoStore() override;
    UndoStore(const UndoStore&) = delete;
    UndoStore& operator=(const UndoStore&) = delete;

    // The limits of the kept steps (100 steps, 64 MiB unless set), applied at the next step.
    void setLimits(int maxSteps, qint64 maxBytes);
    // What the next committed action did, in words ("天気 2026/12/11 の登録"); forgotten when its
    // transaction ends. Without it the step is told by defaultText.
    void describe(const QString& text) { text_ = text; }
    // Empties table for the action under way, which replaces all its rows: while the action is
    // recorded, the rows are set aside whole for its step rather than copied one by one. Returns
    // false, changing nothing, when they cannot be (no action recorded, a row of the table already
    // changed, a table the rename would reach): the caller deletes the rows itself. The kept
    // tables are dropped with their steps.
    bool setAside(const QString& table);
    // The words of a step that nobody described, from what it changed.
    std::function<QString(const db::Changeset& changes)> defaultText;

    // The program's newest step not undone, and its step undone last; none when there is none.
    std::optional<UndoStep> nextUndo();
    std::optional<UndoStep> nextRedo();
    // Takes step back (undo) or does it again (redo) in one transaction, recorded as no new step.
    // Raises db::ChangesetConflict, changing nothing, when a row it touched no longer holds what
    // the step left (or, for redo, what it found); sys::Error when the step is no longer there.
    void undo(const UndoStep& step);
    void redo(const UndoStep& step);

    void begun(db::Connection& c) override;
    void committing(db::Connection& c) override;
    void ended() noexcept override;

private:
    bool tableExists();
    std::optional<UndoStep> next(bool undone);
    // The program's steps not undone (newest first) or undone (undone last first) that this
    // window may take: all of them, or only the first.
    std::vector<UndoStep> steps(bool undone, bool first = false);
    bool ownerColumn();
    void apply(const UndoStep& step, bool undo);
    void store(db::Changeset& changes);
    // Drops the kept tables of steps no longer kept.
    void dropUnkeptTables();

    db::Connection& c_;
    QString program_;
    QString owner_;
    QString text_;
    int maxSteps_ = 100;
    qint64 maxBytes_ = 64ll * 1024 * 1024;
    bool applying_ = false;  // an undo or redo runs: its own transaction is no step
    std::size_t setAside_ = 0;  // tables set aside in the transaction under way
    std::unique_ptr<db::ChangeRecorder> recorder_;
};

}  // namespace framework
