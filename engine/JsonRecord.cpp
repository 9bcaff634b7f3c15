#include "engine/JsonRecord.h"

#include <charconv>
#include <cmath>

#include "engine/Log.h"

namespace engine::json_detail {
namespace {

// Doubles at or beyond this round to infinity as floats.
constexpr double kFloatOverflow = 0x1.ffffffp127;
// Lines one strict read may write before it only counts.
constexpr std::size_t kMaxStrictLines = 8;

std::string Where(const Path& path) {
    std::string where = path.ToString();
    return where.empty() ? std::string("<record>") : where;
}

const char* Outcome(const Path& path) { return path.strict() ? "; not read" : "; value kept"; }

bool WarnOutOfRange(const Json& j, const Path& path) {
    if (path.MayLog())
        Log::Warning(Str("JsonUtility: '", Where(path), "' value ", j.dump(), " is out of range", Outcome(path)));
    return false;
}

} // namespace

std::string Path::ToString() const {
    std::string s;
    for (const Part& p : parts_) {
        if (p.key) {
            if (!s.empty()) s += '.';
            s += p.key;
        } else {
            s += '[';
            s += std::to_string(p.index);
            s += ']';
        }
    }
    return s;
}

bool Path::MayLog() const {
    if (!strict_ || logged_ < kMaxStrictLines) {
        ++logged_;
        return true;
    }
    ++unlogged_;
    return false;
}

bool WarnWrongType(const Json& j, const char* expected, const Path& path) {
    if (path.MayLog())
        Log::Warning(Str("JsonUtility: '", Where(path), "' expects ", expected, " but holds ", j.type_name(),
                         Outcome(path)));
    return false;
}

void WarnLeftOut(const Path& path) {
    if (path.MayLog()) Log::Warning(Str("JsonUtility: '", Where(path), "' cannot be read whole; it is left out"));
}

void WarnUnlogged(const Path& path) {
    if (path.unlogged() > 0)
        Log::Warning(Str("JsonUtility: ", path.unlogged(), " more problem(s) in the same text not shown (",
                         path.skipped(), " element(s) left out in all)"));
}

Json WriteFloat(float v, const Path& path) {
    if (!std::isfinite(v)) {
        Log::Warning(Str("JsonUtility: '", Where(path), "' is not finite; written as 0"));
        return Json(0.0);
    }
    // The double nearest the float's shortest text makes the JSON printer emit that same text.
    char buf[32];
    auto end = std::to_chars(buf, buf + sizeof buf, v).ptr;
    double d = 0;
    std::from_chars(buf, end, d);
    // Reading goes text -> double -> float, and for a rare few floats (0x15ae43fd, 7.038531e-26)
    // that double rounding lands on the neighbour; those get written as their exact value.
    if (static_cast<float>(d) != v) d = v;
    return Json(d);
}

Json WriteDouble(double v, const Path& path) {
    if (!std::isfinite(v)) {
        Log::Warning(Str("JsonUtility: '", Where(path), "' is not finite; written as 0"));
        return Json(0.0);
    }
    return Json(v);
}

namespace {
bool NumberAsDouble(const Json& j, double& d) {
    // The integer pointer is also handed out for unsigned values, so ask for unsigned first.
    if (auto* f = j.get_ptr<const Json::number_float_t*>()) d = *f;
    else if (auto* u = j.get_ptr<const Json::number_unsigned_t*>()) d = double(*u);
    else if (auto* i = j.get_ptr<const Json::number_integer_t*>()) d = double(*i);
    else return false;
    return true;
}
} // namespace

bool ReadFloat(const Json& j, float& out, const Path& path) {
    double d = 0;
    if (!NumberAsDouble(j, d)) return WarnWrongType(j, "a number", path);
    if (!(std::fabs(d) < kFloatOverflow)) return WarnOutOfRange(j, path);
    out = static_cast<float>(d);
    return true;
}

bool ReadDouble(const Json& j, double& out, const Path& path) {
    double d = 0;
    if (!NumberAsDouble(j, d)) return WarnWrongType(j, "a number", path);
    if (!std::isfinite(d)) return WarnOutOfRange(j, path);
    out = d;
    return true;
}

bool ReadBool(const Json& j, bool& out, const Path& path) {
    auto* b = j.get_ptr<const Json::boolean_t*>();
    if (!b) return WarnWrongType(j, "a boolean", path);
    out = *b;
    return true;
}

bool ReadString(const Json& j, std::string& out, const Path& path) {
    auto* s = j.get_ptr<const Json::string_t*>();
    if (!s) return WarnWrongType(j, "a string", path);
    out = *s;
    return true;
}

bool ReadInteger(const Json& j, std::int64_t min, std::uint64_t max, std::int64_t& outSigned,
                 std::uint64_t& outUnsigned, const Path& path) {
    // Unsigned first: the integer pointer is also handed out for unsigned values.
    if (auto* u = j.get_ptr<const Json::number_unsigned_t*>()) {
        if (std::cmp_greater(*u, max)) return WarnOutOfRange(j, path);
        outSigned = static_cast<std::int64_t>(*u);
        outUnsigned = *u;
        return true;
    }
    if (auto* i = j.get_ptr<const Json::number_integer_t*>()) {
        if (std::cmp_less(*i, min) || std::cmp_greater(*i, max)) return WarnOutOfRange(j, path);
        outSigned = *i;
        outUnsigned = static_cast<std::uint64_t>(*i);
        return true;
    }
    if (auto* f = j.get_ptr<const Json::number_float_t*>()) {
        // A hand-edited "3.0" is still a whole number; 3.5 is not.
        if (*f != std::trunc(*f)) return WarnWrongType(j, "a whole number", path);
        if (!(*f >= -0x1p63 && *f < 0x1p63) || std::cmp_less(std::int64_t(*f), min) ||
            std::cmp_greater(std::int64_t(*f), max))
            return WarnOutOfRange(j, path);
        outSigned = static_cast<std::int64_t>(*f);
        outUnsigned = static_cast<std::uint64_t>(outSigned);
        return true;
    }
    return WarnWrongType(j, "an integer", path);
}

std::string Dump(const Json& j, bool pretty) {
    // Replacing invalid UTF-8 keeps a bad name from turning a save into an exception.
    return j.dump(pretty ? 4 : -1, ' ', false, Json::error_handler_t::replace);
}

bool ParseObject(std::string_view text, Json& out) {
    out = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    if (out.is_discarded()) {
        Log::Warning(Str("JsonUtility: text is not valid JSON (", text.size(), " bytes); nothing read"));
        return false;
    }
    if (!out.is_object()) {
        Log::Warning(Str("JsonUtility: top level is ", out.type_name(), ", not an object; nothing read"));
        return false;
    }
    return true;
}

void LogFailure(const char* what, const std::exception& e) {
    Log::Error(Str("JsonUtility::", what, " failed: ", e.what()));
}

} // namespace engine::json_detail
