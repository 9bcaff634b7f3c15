#pragma once
// The pretty text of a record that holds one long list, rebuilt after a change to one element
// without writing every other element again. The result is exactly JsonUtility::ToJson(record):
// each element's text is kept with a fingerprint of every value it was written from, and an
// element whose values changed in any way is written afresh.
#include "engine/JsonRecord.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

namespace json_detail {

// Two independent 64-bit mixes of everything a record's text is written from.
struct Fingerprint {
    std::uint64_t a = 0x243f6a8885a308d3ull, b = 0x13198a2e03707344ull;
    void Mix(std::uint64_t v) {
        a = (a ^ v) * 0x9e3779b97f4a7c15ull;
        a ^= a >> 29;
        b = std::rotl(b + v, 23) * 0xbf58476d1ce4e5b9ull;
    }
    void Bytes(std::string_view s) {
        Mix(s.size());
        std::size_t i = 0;
        for (; i + 8 <= s.size(); i += 8) {
            std::uint64_t w;
            std::memcpy(&w, s.data() + i, 8);
            Mix(w);
        }
        if (i < s.size()) {
            std::uint64_t rest = 0;
            std::memcpy(&rest, s.data() + i, s.size() - i);
            Mix(rest);
        }
    }
    bool operator==(const Fingerprint&) const = default;
};

struct FingerprintHash {
    std::size_t operator()(const Fingerprint& f) const { return std::size_t(f.a ^ (f.b << 1)); }
};

// Covers the same values, in the same shapes, as Write.
template <class T>
void Take(const T& v, Fingerprint& f) {
    if constexpr (std::is_same_v<T, bool>) {
        f.Mix(v ? 3 : 2);
    } else if constexpr (std::is_same_v<T, std::string>) {
        f.Bytes(v);
    } else if constexpr (std::is_enum_v<T>) {
        Take(static_cast<std::underlying_type_t<T>>(v), f);
    } else if constexpr (std::is_same_v<T, float>) {
        f.Mix(std::bit_cast<std::uint32_t>(v));
    } else if constexpr (std::is_same_v<T, double>) {
        f.Mix(std::bit_cast<std::uint64_t>(v));
    } else if constexpr (std::is_integral_v<T>) {
        f.Mix(static_cast<std::uint64_t>(v));
    } else if constexpr (std::is_same_v<T, glm::vec2> || std::is_same_v<T, glm::vec3>) {
        for (int i = 0; i < T::length(); ++i) Take(v[i], f);
    } else if constexpr (std::is_same_v<T, glm::quat>) {
        for (int i = 0; i < 4; ++i) Take(Component(v, i), f);
    } else if constexpr (std::is_same_v<T, AssetRef>) {
        f.Mix(0x5a); // written as a placeholder, whatever it names
    } else if constexpr (IsSharedPtr<T>::value) {
        using Element = typename T::element_type;
        static const Element empty{};
        Take<Element>(v ? *v : empty, f); // a null member is written as a default one
    } else if constexpr (IsVector<T>::value) {
        f.Mix(0xa77a7 ^ v.size());
        for (const auto& e : v) Take<typename T::value_type>(e, f);
    } else if constexpr (Record<T>) {
        // A record type always visits the same fields in the same order: their values say it all.
        f.Mix(0x0b1ec7);
        v.VisitFields([&](const char*, const auto& field) { Take(field, f); });
    } else {
        static_assert(kUnsupported<T>, "JsonListText cannot fingerprint this member type");
    }
}

// Puts the elements' texts (already indented as list members) into the list's empty brackets;
// false when the record text has no such list field at the top level.
bool SpliceList(std::string& recordText, const char* field, const std::vector<const std::string*>& elements);
// An element's own pretty text, indented to stand in a top-level list.
std::string AsListMember(const std::string& elementText);

} // namespace json_detail

template <class Element>
class JsonListText {
public:
    // JsonUtility::ToJson(record, true), where `list` is the record's member named `field`.
    template <class R>
    std::string Build(const R& record, std::vector<std::shared_ptr<Element>> R::*list, const char* field) {
        R rest = record;
        (rest.*list).clear();
        std::string text = JsonUtility::ToJson(rest, true);
        std::unordered_map<json_detail::Fingerprint, std::string, json_detail::FingerprintHash> kept;
        std::vector<const std::string*> members;
        const auto& elements = record.*list;
        members.reserve(elements.size());
        for (const auto& e : elements) {
            json_detail::Fingerprint f;
            json_detail::Take(e, f);
            auto it = kept.find(f);
            if (it == kept.end()) {
                auto old = texts_.find(f);
                std::string member = old != texts_.end() ? std::move(old->second)
                                                         : json_detail::AsListMember(ElementText(e));
                it = kept.emplace(f, std::move(member)).first;
            }
            members.push_back(&it->second);
        }
        if (!json_detail::SpliceList(text, field, members)) {
            texts_.clear(); // some were moved out above
            return JsonUtility::ToJson(record, true);
        }
        texts_ = std::move(kept); // only what the list holds now stays
        return text;
    }

    // Element texts written afresh so far (tests and benchmarks).
    std::uint64_t elementsWritten() const { return elementsWritten_; }

private:
    std::string ElementText(const std::shared_ptr<Element>& e) {
        ++elementsWritten_;
        static const Element empty{};
        return JsonUtility::ToJson(e ? *e : empty, true);
    }

    std::unordered_map<json_detail::Fingerprint, std::string, json_detail::FingerprintHash> texts_;
    std::uint64_t elementsWritten_ = 0;
};

} // namespace engine
