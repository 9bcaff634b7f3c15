#pragma once
// A rack for the small fixture scenes of the tests: slot points in a row for each goods type of
// its layout and, unless told otherwise, a price tag.
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/ui/Text.h"
#include "game/world/PriceOnShelf.h"
#include "game/world/Rack.h"
#include "game/world/Shelves.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace gametest {

using RackLayout = std::vector<std::pair<Tovanix::GoodsType, int>>;

struct RackShape {
    float y = 0.5f;        // height of rack 0; each next rack one `step` higher
    float step = 1.0f;
    float spacing = 0.2f;  // between slot points
    float x0 = 0.0f;       // the first slot point
    float pointY = 0.0f;
    bool priceTag = true;
    std::optional<engine::Vector3> collider; // a box of this size tagged with the rack
};

inline Tovanix::Rack* MakeTestRack(Tovanix::Shelves* owner, int index, const RackLayout& layout,
                                   const RackShape& shape = {}) {
    using namespace Tovanix;
    auto* go = engine::GameObject::Create("Rack" + std::to_string(index), owner->transform());
    go->SetTag("Rack");
    go->transform()->SetLocalPosition(engine::Vector3(0.0f, shape.y + shape.step * float(index), 0.0f));
    if (shape.collider) go->AddComponent<engine::BoxCollider>()->SetSize(*shape.collider);
    auto* rack = go->AddComponent<Rack>();
    rack->shelves = owner;
    rack->index = index;
    for (auto [type, slots] : layout) {
        GoodsLocation loc;
        loc.goodsType = type;
        for (int i = 0; i < slots; ++i) {
            auto* p = engine::GameObject::Create("Point" + std::to_string(i), go->transform());
            p->transform()->SetLocalPosition(engine::Vector3(shape.x0 + shape.spacing * float(i), shape.pointY, 0.0f));
            loc.listPoint.emplace_back(p);
        }
        rack->listGoodsLocation.push_back(std::move(loc));
    }
    if (shape.priceTag) {
        auto* tagObject = engine::GameObject::Create("Price", go->transform());
        tagObject->SetTag("BoxPrice");
        auto* tag = tagObject->AddComponent<PriceOnShelf>();
        tag->txtProductPrice = engine::GameObject::Create("Text", tagObject->transform())->AddComponent<engine::Text>();
        tag->rack = rack;
        rack->priceOnShelf = tag;
    }
    owner->listRack.emplace_back(rack);
    return rack;
}

} // namespace gametest
