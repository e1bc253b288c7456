// Running a program: the Qt application with Qt's own texts in Japanese, its message loop, and
// the busy cursor.
#include "platform/ui/application.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace ui {

QtJapanese::QtJapanese()
    : translator_(std::make_unique<QTranslator>()),
      loaded_(translator_->load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"),
                                QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
              QCoreApplication::installTranslator(translator_.get())) {}

QtJapanese::~QtJapanese() {
    if (loaded_) QCoreApplication::removeTranslator(translator_.get());
}

int runApplication(int argc, char** argv, const std::function<int()>& body) {
    QApplication app(argc, argv);
    const QtJapanese japanese;
    return body();
}

int runMessageLoop() { return QApplication::exec(); }

// Only a program with windows has a cursor; the commands run without one.
BusyCursor::BusyCursor() : shown_(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) {
    if (shown_) QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

BusyCursor::~BusyCursor() {
    if (shown_) QApplication::restoreOverrideCursor();
}

}  // namespace ui
