#pragma once
// Plain record classes <-> JSON text, for the lists the game keeps in the preference store.
//
//     struct DataRack { int slot = 0; float fill = 0; JSON_FIELDS(slot, fill) };
//     std::string text = engine::JsonUtility::ToJson(rack);
//     engine::JsonUtility::FromJson(text, rack);           // overwrites only the members present
//
// Members are written in declaration order. Reading never throws: bad text or a bad member is
// logged and leaves what the caller already had. FromJsonStrict reads a stored list whose records
// must be read whole or not at all.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <glm/ext/quaternion_float.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <nlohmann/json.hpp>

// Declares the serialised members of a record, in the order they are written.
#define JSON_FIELDS(...)                                                                      \
    template <class JsonVisitor_>                                                             \
    void VisitFields(JsonVisitor_&& jsonVisit_) {                                             \
        ENGINE_JSON_FOR_EACH(ENGINE_JSON_VISIT_FIELD, __VA_ARGS__)                            \
    }                                                                                         \
    template <class JsonVisitor_>                                                             \
    void VisitFields(JsonVisitor_&& jsonVisit_) const {                                       \
        ENGINE_JSON_FOR_EACH(ENGINE_JSON_VISIT_FIELD, __VA_ARGS__)                            \
    }

#define ENGINE_JSON_VISIT_FIELD(field) jsonVisit_(#field, field);

// Applies a macro to each argument; the nested rescans allow up to 256 members.
#define ENGINE_JSON_PARENS ()
#define ENGINE_JSON_EXPAND(...) ENGINE_JSON_EXPAND3(ENGINE_JSON_EXPAND3(ENGINE_JSON_EXPAND3(ENGINE_JSON_EXPAND3(__VA_ARGS__))))
#define ENGINE_JSON_EXPAND3(...) ENGINE_JSON_EXPAND2(ENGINE_JSON_EXPAND2(ENGINE_JSON_EXPAND2(ENGINE_JSON_EXPAND2(__VA_ARGS__))))
#define ENGINE_JSON_EXPAND2(...) ENGINE_JSON_EXPAND1(ENGINE_JSON_EXPAND1(ENGINE_JSON_EXPAND1(ENGINE_JSON_EXPAND1(__VA_ARGS__))))
#define ENGINE_JSON_EXPAND1(...) __VA_ARGS__
#define ENGINE_JSON_FOR_EACH(macro, ...) __VA_OPT__(ENGINE_JSON_EXPAND(ENGINE_JSON_FOR_EACH_STEP(macro, __VA_ARGS__)))
#define ENGINE_JSON_FOR_EACH_STEP(macro, first, ...) \
    macro(first) __VA_OPT__(ENGINE_JSON_FOR_EACH_AGAIN ENGINE_JSON_PARENS(macro, __VA_ARGS__))
#define ENGINE_JSON_FOR_EACH_AGAIN() ENGINE_JSON_FOR_EACH_STEP

namespace engine {

// A reference to an asset (an icon, a prefab). It only means something inside the running
// game, so saves hold a placeholder id and loading leaves the reference untouched.
struct AssetRef {
    std::string name;
    bool operator==(const AssetRef&) const = default;
};

namespace json_detail {

using Json = nlohmann::ordered_json;

template <class T>
concept Record = requires(T& t) { t.VisitFields([](const char*, auto&) {}); };

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};

template <class T>
struct IsSharedPtr : std::false_type {};
template <class T>
struct IsSharedPtr<std::shared_ptr<T>> : std::true_type {};

template <class>
inline constexpr bool kUnsupported = false;

// Where a value sits inside the record ("racks[2].count"); only turned into text for a log line.
// A read also carries its mode here: a strict read fails a record at the first member it cannot
// use instead of keeping that member's value.
class Path {
public:
    explicit Path(bool strict = false) : strict_(strict) {}
    void Push(const char* key) { parts_.push_back({key, 0}); }
    void Push(std::size_t index) { parts_.push_back({nullptr, index}); }
    void Pop() { parts_.pop_back(); }
    std::string ToString() const;
    std::size_t depth() const { return parts_.size(); }

    bool strict() const { return strict_; }
    // Strict: elements of the root's lists left out.
    std::size_t skipped() const { return skipped_; }
    void CountSkipped() { ++skipped_; }
    // A flood of bad records (a list of a million) gets a few lines and a count, not a line each.
    bool MayLog() const;
    std::size_t unlogged() const { return unlogged_; }

private:
    struct Part {
        const char* key;
        std::size_t index;
    };
    std::vector<Part> parts_;
    bool strict_ = false;
    std::size_t skipped_ = 0;
    mutable std::size_t logged_ = 0;
    mutable std::size_t unlogged_ = 0;
};

// Each reader returns false (with a log line) when the value could not be used.
Json WriteFloat(float v, const Path& path);
Json WriteDouble(double v, const Path& path);
bool ReadFloat(const Json& j, float& out, const Path& path);
bool ReadDouble(const Json& j, double& out, const Path& path);
bool ReadBool(const Json& j, bool& out, const Path& path);
bool ReadString(const Json& j, std::string& out, const Path& path);
// Reads a whole number; false (with a log line) when it is not one or does not fit [min, max].
bool ReadInteger(const Json& j, std::int64_t min, std::uint64_t max, std::int64_t& outSigned,
                 std::uint64_t& outUnsigned, const Path& path);
bool WarnWrongType(const Json& j, const char* expected, const Path& path);
void WarnLeftOut(const Path& path);
void WarnUnlogged(const Path& path);

std::string Dump(const Json& j, bool pretty);
// Parses text whose top level must be an object; logs and returns false otherwise.
bool ParseObject(std::string_view text, Json& out);
void LogFailure(const char* what, const std::exception& e);

template <class T>
Json Write(const T& v, Path& path);
template <class T>
bool Read(const Json& j, T& out, Path& path);

template <class I>
bool ReadIntegral(const Json& j, I& out, const Path& path) {
    std::int64_t s = 0;
    std::uint64_t u = 0;
    constexpr auto lo = static_cast<std::int64_t>(std::numeric_limits<I>::min());
    constexpr auto hi = static_cast<std::uint64_t>(std::numeric_limits<I>::max());
    if (!ReadInteger(j, lo, hi, s, u, path)) return false;
    if constexpr (std::is_signed_v<I>)
        out = static_cast<I>(s);
    else
        out = static_cast<I>(u);
    return true;
}

template <int N, class V>
Json WriteComponents(const V& v, Path& path) {
    static constexpr const char* kNames[] = {"x", "y", "z", "w"};
    Json obj = Json::object();
    for (int i = 0; i < N; ++i) {
        path.Push(kNames[i]);
        obj.emplace(kNames[i], WriteFloat(v[i], path));
        path.Pop();
    }
    return obj;
}

template <int N, class V>
bool ReadComponents(const Json& j, V& v, Path& path) {
    static constexpr const char* kNames[] = {"x", "y", "z", "w"};
    if (!j.is_object()) return WarnWrongType(j, "an object", path);
    bool ok = true;
    for (int i = 0; i < N; ++i) {
        auto it = j.find(kNames[i]);
        if (it == j.end()) continue;
        path.Push(kNames[i]);
        ok = ReadFloat(*it, v[i], path) && ok;
        path.Pop();
        if (!ok && path.strict()) return false;
    }
    return ok;
}

// glm::quat indexes as x, y, z, w whatever its storage order.
inline float& Component(glm::quat& q, int i) { return i == 0 ? q.x : i == 1 ? q.y : i == 2 ? q.z : q.w; }
inline float Component(const glm::quat& q, int i) { return i == 0 ? q.x : i == 1 ? q.y : i == 2 ? q.z : q.w; }
struct QuatView {
    glm::quat& q;
    float& operator[](int i) { return Component(q, i); }
};
struct ConstQuatView {
    const glm::quat& q;
    float operator[](int i) const { return Component(q, i); }
};

template <class T>
Json Write(const T& v, Path& path) {
    if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, std::string>) {
        return Json(v);
    } else if constexpr (std::is_enum_v<T>) {
        return Write(static_cast<std::underlying_type_t<T>>(v), path);
    } else if constexpr (std::is_same_v<T, float>) {
        return WriteFloat(v, path);
    } else if constexpr (std::is_same_v<T, double>) {
        return WriteDouble(v, path);
    } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
        return Json(static_cast<std::int64_t>(v));
    } else if constexpr (std::is_integral_v<T>) {
        return Json(static_cast<std::uint64_t>(v));
    } else if constexpr (std::is_same_v<T, glm::vec2>) {
        return WriteComponents<2>(v, path);
    } else if constexpr (std::is_same_v<T, glm::vec3>) {
        return WriteComponents<3>(v, path);
    } else if constexpr (std::is_same_v<T, glm::quat>) {
        return WriteComponents<4>(ConstQuatView{v}, path);
    } else if constexpr (std::is_same_v<T, AssetRef>) {
        Json obj = Json::object();
        obj.emplace("instanceID", 0);
        return obj;
    } else if constexpr (IsSharedPtr<T>::value) {
        // A shared member reads like a plain one in the text; a null one is written as a default.
        using Element = typename T::element_type;
        if (v) return Write<Element>(*v, path);
        static const Element empty{};
        return Write<Element>(empty, path);
    } else if constexpr (IsVector<T>::value) {
        Json arr = Json::array();
        arr.get_ref<Json::array_t&>().reserve(v.size());
        for (std::size_t i = 0; i < v.size(); ++i) {
            path.Push(i);
            arr.push_back(Write<typename T::value_type>(v[i], path));
            path.Pop();
        }
        return arr;
    } else if constexpr (Record<T>) {
        Json obj = Json::object();
        v.VisitFields([&](const char* key, const auto& field) {
            path.Push(key);
            obj.emplace(key, Write(field, path));
            path.Pop();
        });
        return obj;
    } else {
        static_assert(kUnsupported<T>, "JsonUtility cannot write this member type");
    }
}

template <class T>
bool Read(const Json& j, T& out, Path& path) {
    if constexpr (std::is_same_v<T, bool>) {
        return ReadBool(j, out, path);
    } else if constexpr (std::is_same_v<T, std::string>) {
        return ReadString(j, out, path);
    } else if constexpr (std::is_enum_v<T>) {
        auto raw = static_cast<std::underlying_type_t<T>>(out);
        bool ok = ReadIntegral(j, raw, path);
        out = static_cast<T>(raw);
        return ok;
    } else if constexpr (std::is_same_v<T, float>) {
        return ReadFloat(j, out, path);
    } else if constexpr (std::is_same_v<T, double>) {
        return ReadDouble(j, out, path);
    } else if constexpr (std::is_integral_v<T>) {
        return ReadIntegral(j, out, path);
    } else if constexpr (std::is_same_v<T, glm::vec2>) {
        return ReadComponents<2>(j, out, path);
    } else if constexpr (std::is_same_v<T, glm::vec3>) {
        return ReadComponents<3>(j, out, path);
    } else if constexpr (std::is_same_v<T, glm::quat>) {
        QuatView view{out};
        return ReadComponents<4>(j, view, path);
    } else if constexpr (std::is_same_v<T, AssetRef>) {
        // Runtime-only; the saved placeholder carries nothing to restore.
        return true;
    } else if constexpr (IsSharedPtr<T>::value) {
        // Reading builds a fresh object and never writes through a pointer someone else holds.
        using Element = std::remove_const_t<typename T::element_type>;
        Element fresh = out ? Element(*out) : Element{};
        bool ok = Read(j, fresh, path);
        out = std::make_shared<Element>(std::move(fresh));
        return ok;
    } else if constexpr (IsVector<T>::value) {
        if (!j.is_array()) return WarnWrongType(j, "an array", path);
        // A list is replaced as a whole; an unreadable element stays default-constructed. Read
        // strictly, the elements of a list right under the root are records of their own: a bad
        // one is left out and the rest read; deeper down a bad element fails what holds it.
        const bool leaveOut = path.strict() && path.depth() == 1;
        T fresh;
        fresh.reserve(j.size());
        bool ok = true;
        for (std::size_t i = 0; i < j.size(); ++i) {
            typename T::value_type element{};
            path.Push(i);
            bool read = Read(j[i], element, path);
            if (!read && leaveOut) {
                WarnLeftOut(path);
                path.CountSkipped();
            }
            path.Pop();
            if (!read && path.strict()) {
                if (!leaveOut) return false;
                continue;
            }
            ok = read && ok;
            fresh.push_back(std::move(element));
        }
        out = std::move(fresh);
        return ok;
    } else if constexpr (Record<T>) {
        if (!j.is_object()) return WarnWrongType(j, "an object", path);
        bool ok = true;
        out.VisitFields([&](const char* key, auto& field) {
            if (!ok && path.strict()) return;
            auto it = j.find(key);
            if (it == j.end()) return;
            path.Push(key);
            ok = Read(*it, field, path) && ok;
            path.Pop();
        });
        return ok;
    } else {
        static_assert(kUnsupported<T>, "JsonUtility cannot read this member type");
    }
}

} // namespace json_detail

class JsonUtility {
public:
    // Pretty output is 4-space indented; floats are written as the shortest text that reads back
    // to the same float; enumerations as integers; NaN/infinity as 0 with a warning.
    template <class T>
    static std::string ToJson(const T& record, bool pretty = true) {
        static_assert(json_detail::Record<T>, "ToJson needs a record declaring JSON_FIELDS");
        try {
            json_detail::Path path;
            return json_detail::Dump(json_detail::Write(record, path), pretty);
        } catch (const std::exception& e) {
            json_detail::LogFailure("ToJson", e);
            return {};
        }
    }

    // Overwrites the members present in the text; absent, unknown or unreadable members leave
    // `out` as it was. False (with a warning) when the text is not a JSON object.
    template <class T>
    static bool FromJson(std::string_view text, T& out) {
        static_assert(json_detail::Record<T>, "FromJson needs a record declaring JSON_FIELDS");
        try {
            json_detail::Json j;
            if (!json_detail::ParseObject(text, j)) return false;
            json_detail::Path path;
            json_detail::Read(j, out, path);
            return true;
        } catch (const std::exception& e) {
            json_detail::LogFailure("FromJson", e);
            return false;
        }
    }

    // Reads onto a default-constructed record.
    template <class T>
    static std::optional<T> FromJson(std::string_view text) {
        T value{};
        if (!FromJson(text, value)) return std::nullopt;
        return value;
    }

    // For stored lists, whose records must never be half read and saved again: every member
    // present must hold its field's JSON type and fit the field, or the record is not read at
    // all. Absent members keep their defaults (older saves lack newer fields); unknown ones are
    // ignored. An element of a list right under the root is a record of its own: one that cannot
    // be read whole is left out, logged and counted in `skipped`. Nullopt (logged) when the text
    // is not a JSON object or a member of the root itself cannot be read.
    template <class T>
    static std::optional<T> FromJsonStrict(std::string_view text, std::size_t* skipped = nullptr) {
        static_assert(json_detail::Record<T>, "FromJsonStrict needs a record declaring JSON_FIELDS");
        if (skipped) *skipped = 0;
        try {
            json_detail::Json j;
            if (!json_detail::ParseObject(text, j)) return std::nullopt;
            json_detail::Path path(/*strict=*/true);
            T value{};
            bool ok = json_detail::Read(j, value, path);
            json_detail::WarnUnlogged(path);
            if (skipped) *skipped = path.skipped();
            if (!ok) return std::nullopt;
            return value;
        } catch (const std::exception& e) {
            json_detail::LogFailure("FromJsonStrict", e);
            return std::nullopt;
        }
    }
};

} // namespace engine
