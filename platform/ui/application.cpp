// Running a program: the Qt application and its message loop, and the busy cursor.
#include "platform/ui/application.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>

namespace ui {

// Only a program with windows has a cursor; the commands run without one.
int runApplication(int argc, char** argv, const std::function<int()>& body) {
    QApplication app(argc, argv);
    return body();
}

int runMessageLoop() { return QApplication::exec(); }

BusyCursor::BusyCursor() : shown_(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) {
    if (shown_) QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

BusyCursor::~BusyCursor() {
    if (shown_) QApplication::restoreOverrideCursor();
}

}  // namespace ui
