/*
 * Builds one JSON object as text in memory, then writes it to the stream in one go with a newline
 * and a flush. PutString quotes names and texts, PutNumber writes the figures.
 */
#include "bench/JsonLine.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace bench {
namespace {

void PutString(std::string& out, std::string_view s) {
    out += '"';
    for (char c : s) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        default:
            // The cast keeps bytes from 0x80 up, negative where char is signed, out of this
            // branch, so UTF-8 text goes through as it is.
            if (static_cast<unsigned char>(c) < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

void PutNumber(std::string& out, double v) {
    // JSON has no way to write infinity or NaN.
    if (!std::isfinite(v)) {
        out += "null";
        return;
    }
    char buf[32];
    // Gives the shortest digits that read back as the same double. It writes no terminator, hence
    // the explicit end.
    auto end = std::to_chars(buf, buf + sizeof buf, v).ptr;
    out.append(buf, end);
}

} // namespace

void PrintJsonLine(std::ostream& out, std::string_view bench, std::string_view unit, const Figures& figures,
                   std::string_view error) {
    std::string line = "{\"bench\":";
    PutString(line, bench);
    if (!unit.empty()) {
        line += ",\"unit\":";
        PutString(line, unit);
    }
    if (!error.empty()) {
        line += ",\"error\":";
        PutString(line, error);
    }
    for (const auto& [name, value] : figures) {
        line += ',';
        PutString(line, name);
        line += ':';
        PutNumber(line, value);
    }
    line += "}\n";
    out << line << std::flush;
}

} // namespace bench
