#pragma once
// Record members held through shared_ptr, so that a world object and its entry in a saved list
// are one object (a box and its DataBox, a rack and its DataRack, the catalogue entry every rack
// of a type shows). In the JSON text they look exactly like plain members.
//
// Reading always builds fresh objects and never writes through a pointer someone else holds:
// loading a saved rack must not overwrite the shared catalogue entry it pointed at. A member
// absent from the text keeps its values but in a fresh object.
//
// Use from a record's own VisitFields(visit), in declaration order with the plain members.
#include <memory>
#include <vector>

namespace Tovanix {

template <class V, class T>
void VisitSharedField(V& visit, const char* key, const std::shared_ptr<T>& field) {
    if (field) {
        visit(key, static_cast<const T&>(*field));
    } else {
        static const T empty{};
        visit(key, empty);
    }
}

template <class V, class T>
void VisitSharedField(V& visit, const char* key, std::shared_ptr<T>& field) {
    T fresh = field ? *field : T{};
    visit(key, fresh);
    field = std::make_shared<T>(std::move(fresh));
}

// A null element is written as a default record.
template <class V, class T>
void VisitSharedList(V& visit, const char* key, const std::vector<std::shared_ptr<T>>& list) {
    std::vector<T> plain;
    plain.reserve(list.size());
    for (const auto& p : list) plain.push_back(p ? *p : T{});
    visit(key, static_cast<const std::vector<T>&>(plain));
}

template <class V, class T>
void VisitSharedList(V& visit, const char* key, std::vector<std::shared_ptr<T>>& list) {
    std::vector<T> plain;
    plain.reserve(list.size());
    for (const auto& p : list) plain.push_back(p ? *p : T{});
    visit(key, plain);
    std::vector<std::shared_ptr<T>> fresh;
    fresh.reserve(plain.size());
    for (auto& r : plain) fresh.push_back(std::make_shared<T>(std::move(r)));
    list = std::move(fresh);
}

} // namespace Tovanix
