// A value bound to a statement or to a query's parameter: NULL, an integer, a real or a text.
#pragma once

#include <QString>
#include <cstdint>

namespace db {

// A value as bound to a statement: NULL, an integer, a real or a text.
struct Value {
    enum class Kind { Null, Integer, Real, Text };
    Kind kind = Kind::Null;
    std::int64_t integer = 0;
    double real = 0;
    QString text;

    static Value null() { return {}; }
    static Value of(std::int64_t v) { Value x; x.kind = Kind::Integer; x.integer = v; return x; }
    static Value ofReal(double v) { Value x; x.kind = Kind::Real; x.real = v; return x; }
    static Value of(const QString& v) { Value x; x.kind = Kind::Text; x.text = v; return x; }
};

}  // namespace db
