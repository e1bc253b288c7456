// The failures the platform layer raises: conversion, overflow, range and file errors.
// Each says in Japanese what went wrong (the offending text, the file) and what to do about it.
#pragma once

#include <QByteArray>
#include <QString>
#include <stdexcept>

namespace sys {

// Base of every failure the programs show in the error box. Its text is the subject (the caption
// of the field or the column concerned, when known), the reason, and the advice on what to do:
// "運用益: abc は整数ではありません。半角の数字で入力してください". what() is the text in UTF-8.
class Error : public std::runtime_error {
public:
    // A failure whose whole text is message.
    explicit Error(const QString& message) : Error(QString(), message, QString()) {}
    // A failure with a reason and an advice, about subject (empty when not known yet).
    // detail (the system's own words, say) follows on a line of its own.
    Error(const QString& subject, const QString& reason, const QString& advice, const QString& detail = QString())
        : std::runtime_error(std::string()), subject_(subject), reason_(reason), advice_(advice), detail_(detail) {
        compose();
    }
    // The message as a QString, for the window.
    const QString& text() const noexcept { return text_; }
    const QString& subject() const noexcept { return subject_; }
    // What went wrong, without subject and advice (a CSV read lists it under its line number).
    const QString& reason() const noexcept { return reason_; }
    const QString& advice() const noexcept { return advice_; }
    const QString& detail() const noexcept { return detail_; }
    // Names the field or column the failure is about; the text follows.
    void setSubject(const QString& subject) {
        subject_ = subject;
        compose();
    }
    const char* what() const noexcept override { return utf8_.constData(); }

private:
    void compose() {
        text_ = subject_.isEmpty() ? reason_ : subject_ + QStringLiteral(": ") + reason_;
        if (!advice_.isEmpty()) text_ += QStringLiteral("。") + advice_;
        if (!detail_.isEmpty()) text_ += QStringLiteral("\n詳細: ") + detail_;
        utf8_ = text_.toUtf8();
    }

    QString subject_;
    QString reason_;
    QString advice_;
    QString detail_;
    QString text_;
    QByteArray utf8_;
};

// A text that cannot be read as the number or date it should be.
class ConversionError : public Error {
public:
    using Error::Error;
};

// 32-bit arithmetic that leaves the signed range.
class OverflowError : public Error {
public:
    using Error::Error;
};

// An index outside its range (a value slot outside 1 to 60, say).
class RangeError : public Error {
public:
    using Error::Error;
};

// A file or folder that cannot be opened, created, read or written; names the path, says what to
// do, and gives the system's words as the detail.
class FileError : public Error {
public:
    using Error::Error;
};

// The system's own words for errno value e.
QString errnoText(int e);
// What a user can do about a failure with errno value e (free the disk, check the rights, ...).
QString adviceForErrno(int e);

// A failure that has already been told to the user in its own message box: the event boundary
// ends the action without showing anything more.
class Reported : public Error {
public:
    using Error::Error;
};

}  // namespace sys
