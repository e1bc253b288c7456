// The failures the platform layer raises: conversion, overflow, range and file errors.
// Each names what went wrong (the offending text, the operation, the path) in its message.
#pragma once

#include <QString>
#include <stdexcept>

namespace sys {

// Base of every failure the programs show in the error box; what() is UTF-8.
class Error : public std::runtime_error {
public:
    explicit Error(const QString& message) : std::runtime_error(message.toStdString()), text_(message) {}
    // The message as a QString, for the window.
    const QString& text() const noexcept { return text_; }

private:
    QString text_;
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

// A file or folder that cannot be opened, created, read or written; names the path.
class FileError : public Error {
public:
    using Error::Error;
};

// A failure that has already been told to the user in its own message box: the event boundary
// ends the action without showing anything more.
class Reported : public Error {
public:
    using Error::Error;
};

}  // namespace sys
