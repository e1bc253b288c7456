// The start-up of the form at its first activation: the bootstrap and the program's first
// display, the text of a failed start, the retry after the user comes back, the start-up backup.
#include "framework/record_form.h"

#include "framework/startup_backup.h"
#include "platform/sys/errors.h"
#include "platform/ui/dialogs.h"

#include <QFileInfo>

#include <exception>

namespace framework {

// Counts the two names in sqlite_master and compares the count as text: with just one table
// present it reads "1", so the result is true.
bool RecordForm::catalogTablesMissing() const {
    try {
        db::Statement q = dm().csq.prepare(QStringLiteral(
            "select count(*) from sqlite_master where type = 'table' and name in ('AAATBN', 'AAATST')"));
        return q.next() && q.text(0) != "2";
    } catch (const std::exception&) {
        return false;  // an unreadable file: building a catalog would not help
    }
}

QString RecordForm::startupFailureText(const QString& error) const {
    QString text;
    switch (startStage_) {
    case StartStage::Opening:
        text = QStringLiteral("データベースを開けませんでした。");
        break;
    case StartStage::Tables:
        text = QStringLiteral("テーブル %1 を用意できませんでした。").arg(startTable_);
        break;
    case StartStage::FirstDisplay:
        text = QStringLiteral("起動時の表示を用意できませんでした。");
        break;
    }
    text += QStringLiteral("\n") + error;
    // The catalog is queried only once the start got past Opening, since the query itself needs
    // the database.
    if (startStage_ != StartStage::Opening && catalogTablesMissing())
        text += QStringLiteral("\n\nSQDB.DB にテーブル一覧 (AAATBN, AAATST) がありません。"
                               "このフォルダで sqdb-catalog を実行して作成してから、もう一度開いてください。");
    return text;
}

void RecordForm::backUpLater() {
    // An existing backup object is kept, so a repeated start does not schedule a second one.
    if (startupBackup_ || !dm().csq.isOpen()) return;
    startupBackup_ = std::make_unique<StartupBackup>(dm().csq, [](const QString& failure) { ui::dialogs().message(failure); });
}

void RecordForm::FormActivate() {
    if (startupMarkerText() != startupMarkerDesign()) return;
    // After a failure, a new activation counts only if FormDeactivate armed the retry.
    if (startFailed_ && !retryArmed_) return;
    // Stays set while the error dialog below is open, so a deactivation it causes does not arm a
    // retry and bring the same error straight back.
    inStartup_ = true;
    try {
        uqCdb();
        startStage_ = StartStage::FirstDisplay;
        startupSteps();
        // Comes after startupSteps, so that a recorder created here does not take the start's own
        // writes as steps to undo.
        recordSteps();
        startFailed_ = false;
        backUpLater();
    } catch (const sys::Reported&) {
        // Shows no dialog, unlike the branch below, but the retry rule is the same.
        startFailed_ = true;
    } catch (const std::exception& e) {
        startFailed_ = true;
        const auto* err = dynamic_cast<const sys::Error*>(&e);
        ui::dialogs().error(startupFailureText(err ? err->text() : QString::fromUtf8(e.what())));
    }
    // Each retry needs a fresh deactivation.
    retryArmed_ = false;
    inStartup_ = false;
}

void RecordForm::FormDeactivate() {
    if (!inStartup_) retryArmed_ = true;
}

}  // namespace framework
