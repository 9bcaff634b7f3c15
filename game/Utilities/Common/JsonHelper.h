#pragma once
// JSON arrays of records through the engine's record serializer, which only writes objects:
// the array rides in a one-field wrapper record.
#include "engine/JsonRecord.h"
#include "engine/Log.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

namespace Utilities::Common {

class JsonHelper {
public:
    template <class T>
    struct Wrapper {
        std::vector<T> array;
        JSON_FIELDS(array)
    };
    template <class T>
    struct ListWrapper {
        std::vector<T> list;
        JSON_FIELDS(list)
    };

    // Compact JSON array text of the elements ("[]" for none; empty text if writing failed).
    template <class T>
    static std::string ArrayToJson(std::span<const T> array) {
        Wrapper<T> w;
        w.array.assign(array.begin(), array.end());
        return Unwrap(engine::JsonUtility::ToJson(w, false), sizeof("{\"array\":") - 1);
    }
    template <class T>
    static std::string ListToJson(const std::vector<T>& list) {
        ListWrapper<T> w{list};
        return Unwrap(engine::JsonUtility::ToJson(w, false), sizeof("{\"list\":") - 1);
    }

    // The elements of a JSON array text, or none (with an error line naming the element type)
    // when the text is not a JSON array. Unreadable members inside an element are logged by the
    // record reader and keep their defaults.
    template <class T>
    static std::optional<std::vector<T>> GetJsonArray(std::string_view json) {
        if (!IsArrayText(json, TypeName<T>())) return std::nullopt;
        Wrapper<T> w;
        if (!engine::JsonUtility::FromJson("{\"array\":" + std::string(json) + "}", w)) return Fail<T>();
        return std::move(w.array);
    }
    template <class T>
    static std::optional<std::vector<T>> GetJsonList(std::string_view json) {
        if (!IsArrayText(json, TypeName<T>())) return std::nullopt;
        ListWrapper<T> w;
        if (!engine::JsonUtility::FromJson("{\"list\":" + std::string(json) + "}", w)) return Fail<T>();
        return std::move(w.list);
    }

private:
    static std::string Unwrap(const std::string& wrapped, std::size_t front) {
        if (wrapped.size() < front + 1) return {};
        return wrapped.substr(front, wrapped.size() - front - 1);
    }
    // Parsed on its own first, so text cannot reach outside the wrapper's field.
    static bool IsArrayText(std::string_view json, const std::string& typeName) {
        auto parsed = nlohmann::json::parse(json.begin(), json.end(), nullptr, false);
        if (!parsed.is_discarded() && parsed.is_array()) return true;
        engine::Log::Error(engine::Str("JsonHelper: text is not a JSON array of ", typeName));
        return false;
    }
    template <class T>
    static std::optional<std::vector<T>> Fail() {
        engine::Log::Error(engine::Str("JsonHelper: could not read an array of ", TypeName<T>()));
        return std::nullopt;
    }
    template <class T>
    static std::string TypeName() {
        int status = 0;
        std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(typeid(T).name(), nullptr, nullptr, &status),
                                                    std::free);
        return status == 0 && name ? std::string(name.get()) : std::string(typeid(T).name());
    }
};

} // namespace Utilities::Common
