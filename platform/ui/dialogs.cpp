// The message boxes over Qt, the terminal stand-ins for commands, and the switch between them.
#include "platform/ui/dialogs.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <cstdio>

namespace ui {

namespace {

WindowDialogs& windowDialogs() {
    static WindowDialogs instance;
    return instance;
}

Dialogs* current = nullptr;

// Shows a box with one OK button, parented to the active window.
void showBox(QMessageBox::Icon icon, const QString& title, const QString& text) {
    QMessageBox box(icon, title, text, QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
}

void writeLine(std::FILE* out, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), out);
    std::fputc('\n', out);
    std::fflush(out);
}

}  // namespace

void WindowDialogs::message(const QString& text) {
    showBox(QMessageBox::Information, QStringLiteral("情報"), text);
}

bool WindowDialogs::question(const QString& text, Answer preset) {
    QMessageBox box(QMessageBox::Question, QStringLiteral("確認"), text, QMessageBox::NoButton,
                    QApplication::activeWindow());
    // The access keys: Y and N alone press the buttons (the box takes a button's key unmodified).
    QPushButton* yes = box.addButton(QStringLiteral("はい(&Y)"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QStringLiteral("いいえ(&N)"), QMessageBox::NoRole);
    box.setDefaultButton(preset == Answer::Yes ? yes : no);
    box.setEscapeButton(no);
    box.exec();
    return box.clickedButton() == yes;
}

void WindowDialogs::error(const QString& text) {
    showBox(QMessageBox::Critical, QStringLiteral("エラー"), text);
}

void TerminalDialogs::message(const QString& text) { writeLine(stdout, text); }

bool TerminalDialogs::question(const QString& text, Answer) {
    writeLine(stdout, text);
    return true;
}

void TerminalDialogs::error(const QString& text) { writeLine(stderr, text); }

Dialogs& dialogs() { return current ? *current : windowDialogs(); }

void setDialogs(Dialogs* d) { current = d; }

}  // namespace ui
