/*
 * Builds the tutorial's objects and stores them in the Tutorial that the HUD already holds.
 * BuildTutorial finds that object, registers the hand image, makes one message panel per text,
 * then looks up the buttons, slider and scroll lists of the finished HUD and shop and hands them
 * to the pointing hands. The arrow and the cut-in cameras go into the world instead, placed from
 * store objects or from fixed fallback spots. Panels, hands, arrow and cameras all start inactive,
 * so nothing shows until something switches them on. Apart from the Tutorial itself, a missing
 * piece does not stop the build.
 */
#include "scenes/TutorialBuilder.h"

#include "engine/CameraRig.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Layers.h"
#include "engine/Log.h"
#include "engine/Transform.h"
#include "engine/VirtualCamera.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Ui.h"
#include "game/ui/Arrow_Tut.h"
#include "game/ui/PanelChangePrice.h"
#include "game/ui/TutorialHand.h"
#include "game/ui/TutorialPanel.h"
#include "game/ui/UIInGame.h"
#include "game/world/BtnPageInShop.h"
#include "game/world/BtnSelectGoodType.h"
#include "game/world/Btn_Licenses.h"
#include "game/world/DeliveryTime.h"
#include "game/world/Licenses_Expansion_Store.h"
#include "game/world/PanelShop.h"
#include "game/world/Product_Pets_Furniture.h"
#include "scenes/SceneKit.h"
#include "scenes/StoreTexts.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace scenes {

namespace {

using namespace engine;
using namespace Tovanix;
using kit::Hex;

constexpr int kCutInPriority = 30; // over the player's view and the shop's
constexpr const char* kHandSprite = "Tut_Hand";

// Paints the hand under the name that Hand gives its images. The same shape is drawn twice, first
// enlarged in ink and then at its own size in the glove colour, which leaves a dark rim; the cuff
// gets its rim from two nested rectangles.
void RegisterHandSprite() {
    kit::Painter p(96, 96);
    const Vector4 ink = Hex(0x2B2B2B), glove = Hex(0xFFF4D6), cuff = Hex(0x3FA7D6);
    // A pointing hand, the fingertip at the top-left corner.
    auto shape = [&](Vector4 c, float grow) {
        p.Line({12, 12}, {40, 40}, 14 + grow, c);                     // the index finger
        p.RoundRect(34 - grow, 36 - grow, 78 + grow, 80 + grow, 16 + grow, c); // the palm
        p.Line({40, 62}, {28, 74}, 12 + grow, c);                     // the thumb
    };
    shape(ink, 5);
    shape(glove, 0);
    p.RoundRect(62, 70, 90, 94, 6, ink);
    p.RoundRect(65, 73, 87, 91, 4, cuff);
    Sprites::Register(p.Make(kHandSprite));
}

// Returns at least Tutorial::kPanels texts, none of them blank, whatever the input; a longer list
// keeps its extras.
std::vector<std::string> ReadTexts(const std::string& text, const std::string& source) {
    std::vector<std::string> out;
    nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    auto it = doc.is_object() ? doc.find("tutorial") : doc.end();
    // The order of the tests matters: `it` is dereferenced only once it is known not to be the
    // end.
    if (doc.is_discarded() || !doc.is_object() || it == doc.end() || !it->is_array()) {
        Log::Error(source + ": \"tutorial\" is missing or not a list; the tutorial panels show placeholders");
    } else {
        // An entry that is not a text becomes a blank instead of being dropped, so the texts after
        // it stay with their panels.
        for (const auto& entry : *it) out.push_back(entry.is_string() ? entry.get<std::string>() : std::string());
    }
    if (int(out.size()) < Tutorial::kPanels)
        Log::Error(Str(source, ": \"tutorial\" has ", out.size(), " of ", Tutorial::kPanels, " texts"));
    // Blanks are filled by index: if entry 3 is blank it reads "(tutorial 3)". The loop after it
    // does the same for entries past the end of a short list.
    for (std::size_t i = 0; i < out.size(); ++i)
        if (out[i].empty()) out[i] = Str("(tutorial ", i, ")");
    while (int(out.size()) < Tutorial::kPanels) out.push_back(Str("(tutorial ", out.size(), ")"));
    return out;
}

// A missing button gives null, which Hand leaves out of its targets.
RectTransform* RectOf(const Ref<Button>& b) { return b ? b->GetComponent<RectTransform>() : nullptr; }

// A hand over the first shown of `targets`, or over a catalogue tile's buy button.
GameObject* Hand(const std::string& name, Transform* root, std::vector<RectTransform*> targets,
                 GoodsType tile = GoodsType::Null) {
    auto* img = Ui::Create<Image>(name, root);
    img->SetSprite(kHandSprite);
    // The hand lies over the control it points at, so it must not take the tap meant for that
    // control.
    img->SetRaycastTarget(false);
    RectTransform* r = img->rectTransform();
    r->SetSizeDelta({84, 84});
    r->SetPivot({0.1f, 0.9f}); // the fingertip: the pulse keeps it on the button
    auto* hand = img->gameObject()->AddComponent<TutorialHand>();
    hand->image = img;
    hand->tileType = tile;
    hand->offset = {10.0f, -14.0f};
    // The order of the list is kept, since the first target shown is the one pointed at. Nulls are
    // dropped, so callers may pass lookups that found nothing.
    for (RectTransform* t : targets)
        if (t) hand->targets.emplace_back(t);
    if (targets.empty() && tile == GoodsType::Null) Log::Warning("tutorial: hand " + name + " has nothing to point at");
    img->gameObject()->SetActive(false);
    return img->gameObject();
}

// Makes one panel, hidden. Panels 0 and 1 also get a Continue button, stored in `tut` as btnTut1
// and btnTut2; the others have no button of their own.
GameObject* MessagePanel(int id, const std::string& text, Transform* root, Tutorial& tut) {
    Image* body = kit::Panel("PanelTut" + std::to_string(id), root, Hex(0x14202E, 0.92f));
    // An accent along the top edge marks it as the guide's voice.
    Image* accent = kit::Panel("Accent", body->transform(), Hex(0xFFB020));
    accent->SetRaycastTarget(false);
    kit::Place(accent->gameObject(), {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 6});
    body->SetRaycastTarget(false);
    // Added before the label because the label takes its font size from this component.
    auto* place = body->gameObject()->AddComponent<TutorialPanel>();
    const bool withButton = id < 2;
    Text* msg = kit::Label("Message", body->transform(), text, place->storeFontSize, TextAnchor::MiddleCenter,
                           Hex(0xFFF4D6));
    msg->SetRaycastTarget(false);
    msg->SetWrap(true);
    // Stretched over the panel with its width cut and its centre shifted. With a button the text
    // is 300 narrower and 110 to the left, so it keeps 40 free on the left (150 - 110) and 260 on
    // the right (150 + 110). The button needs 232 of that, 210 plus its 22 margin, which leaves a
    // gap of 28. Changing the button's width means changing these numbers too.
    kit::Place(msg->gameObject(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {withButton ? -110.0f : 0.0f, 0},
               {withButton ? -300.0f : -60.0f, -16});
    if (withButton) {
        Button* next = kit::LabelButton("BtnContinue", body->transform(), "Continue", Hex(0x59C36A), {210, 76}, 28,
                                        "Kit_Pill");
        kit::Place(next->gameObject(), {1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {-22, 0}, {210, 76});
        (id == 0 ? tut.btnTut1 : tut.btnTut2) = next;
    }
    body->gameObject()->SetActive(false);
    return body->gameObject();
}

// A cut-in camera `back` from `target`'s place, looking at a point `lookUp` over it.
GameObject* CutInCamera(const std::string& name, GameObject* target, Vector3 fallback, Vector3 back, float lookUp) {
    Vector3 at = fallback;
    // The position is read once, here: the camera does not follow a target that moves later.
    if (target) at = target->transform()->position();
    else Log::Warning("tutorial: no " + name + " target in the store; its cut-in looks at the default place");
    GameObject* cam = GameObject::Create(name);
    // For CamTut_11 at its fallback {-1.0, -0.15, -2.3}, adding back {3.2, 2.1, 3.0} puts the eye
    // at {2.2, 1.95, 0.7}, and lookUp 1.3 aims it at {-1.0, 1.15, -2.3}. `back` must not equal {0,
    // lookUp, 0}, or there is no direction left to look in.
    const Vector3 eye = at + back;
    cam->transform()->SetPosition(eye);
    cam->transform()->SetRotation(Quat::LookRotation(at + Vector3(0.0f, lookUp, 0.0f) - eye));
    cam->AddComponent<VirtualCamera>()->SetPriority(kCutInPriority);
    cam->SetActive(false);
    return cam;
}

// The arrow is two meshes under one parent, so moving or switching the parent carries both. Parent
// and parts are all put on the layer that raycasts ignore, so that the arrow does not get between
// the player's aim and the thing it marks.
GameObject* BuildArrow() {
    GameObject* arrow = GameObject::Create("ArrowTut");
    arrow->SetLayer(Layers::kIgnoreRaycast);
    arrow->AddComponent<Arrow_Tut>();
    const Vector4 colour = Hex(0xFFB020);
    auto part = [&](const std::string& name, PrimitiveMesh mesh, Vector3 at, Vector3 size, Vector3 euler) {
        MeshRenderer* r = kit::Mesh(name, mesh, at, size, colour, arrow->transform());
        r->material.emission = true;
        r->material.emissionColor = Hex(0xB86A00);
        r->gameObject()->SetLayer(Layers::kIgnoreRaycast);
        r->transform()->SetLocalEulerAngles(euler);
    };
    // Flat, so its face turns to the player; the tip rests on the height it is placed at.
    part("Shaft", PrimitiveMesh::Cube, {0, 0.42f, 0}, {0.12f, 0.34f, 0.05f}, {0, 0, 0});
    // Turned over so the cone points down. It is 0.26 high and centred at 0.13, so it spans 0 to
    // 0.26 and the tip sits on the arrow's origin; the shaft spans 0.25 to 0.59 and overlaps it by
    // 0.01, leaving no gap.
    part("Head", PrimitiveMesh::Cone, {0, 0.13f, 0}, {0.34f, 0.26f, 0.06f}, {180.0f, 0, 0});
    arrow->SetActive(false);
    return arrow;
}

ScrollRect* ScrollOf(GameObject* view) { return view ? view->GetComponent<ScrollRect>() : nullptr; }

} // namespace

std::vector<std::string> LoadTutorialTexts(const std::filesystem::path& path) {
    std::ifstream in(path);
    if (!in) {
        Log::Error("tutorial texts: cannot open " + path.string() + "; the panels show placeholders");
        // An object without the "tutorial" key takes the same path as a bad list, so the caller
        // still gets a full set of placeholders.
        return ReadTexts("{}", path.string());
    }
    std::stringstream s;
    s << in.rdbuf();
    return ReadTexts(s.str(), path.string());
}

// Returns null, with nothing built, when the HUD or its tutorial is not there. Otherwise it
// returns the HUD's own Tutorial with its fields filled in.
Tutorial* BuildTutorial(GameController& gc) {
    // The HUD is not awake yet: it is found by its name, not through its instance.
    GameObject* hudGo = GameObject::Find("HUD");
    UIInGame* hud = hudGo ? hudGo->GetComponent<UIInGame>() : nullptr;
    Tutorial* tut = hud ? hud->tutorial.Get() : nullptr;
    if (!tut) {
        Log::Error("tutorial: the HUD has no tutorial object; the store runs without it");
        return nullptr;
    }
    RegisterHandSprite();
    Transform* root = tut->transform();
    // At least kPanels long, which the indexing in the loop below relies on.
    const std::vector<std::string> texts = LoadTutorialTexts(StoreTexts::DefaultPath());
    // Emptied first so that a panel's position in the list equals its id.
    tut->listPanelTut.clear();
    for (int i = 0; i < Tutorial::kPanels; ++i)
        tut->listPanelTut.emplace_back(MessagePanel(i, texts[std::size_t(i)], root, *tut));

    // From here each lookup may come out null, and the lambdas and Hand calls below check for
    // that.
    PanelShop* shop = hud->panelShop.Get();
    Product_Pets_Furniture* product = shop ? shop->product.Get() : nullptr;
    Licenses_Expansion_Store* licences = shop ? shop->licenses.Get() : nullptr;
    GameObject* deliveryGo = GameObject::Find("HUD/DeliveryTime");
    DeliveryTime* delivery = deliveryGo ? deliveryGo->GetComponent<DeliveryTime>() : nullptr;
    // Matches the button's own `index` value, not its place in the list, so reordering the list
    // does no harm. `tab` below goes by place in the list, so there the order counts.
    auto category = [&](int index) -> RectTransform* {
        if (product)
            for (const auto& b : product->listBtnSelectGoodTypes)
                if (b && b->index == index) return RectOf(b->btn);
        return nullptr;
    };
    auto tab = [&](std::size_t index) -> RectTransform* {
        return shop && index < shop->listBtnPageInShops.size() && shop->listBtnPageInShops[index]
                   ? RectOf(shop->listBtnPageInShops[index]->btn)
                   : nullptr;
    };
    RectTransform* slider = nullptr;
    if (PanelChangePrice* price = hud->panelChangePrice.Get())
        if (Slider* s = price->slider.Get()) slider = s->GetComponent<RectTransform>();
    // Points at the third licence button; with fewer than three the hand gets no target.
    RectTransform* buyLicence = nullptr;
    if (licences && licences->listBtnlicenses.size() > 2 && licences->listBtnlicenses[2])
        buyLicence = RectOf(licences->listBtnlicenses[2]->btnPurchase);

    // The order is a preference: while btnPlace is shown the hand points there, then at
    // btnOpenBox, and at btnPickUp last.
    tut->handTut_1 = Hand("HandTut_1", root, {RectOf(hud->btnPlace), RectOf(hud->btnOpenBox), RectOf(hud->btnPickUp)});
    tut->handTut_2 = Hand("HandTut_2", root, {RectOf(hud->btnThrow)});
    tut->handTut_3 = Hand("HandTut_3", root, {slider});
    tut->handTut_4 = Hand("HandTut_4", root, {RectOf(hud->btnEat)});
    tut->handTut_5 = Hand("HandTut_5", root, {RectOf(hud->btnLeaveCheckOut)});
    // These three have no fixed control to point at, so they name a goods type, and the hand goes
    // to that type's tile in the catalogue.
    tut->handTut_SelectItemsPet = Hand("HandTut_SelectItemsPet", root, {}, GoodsType::Capybara);
    tut->handTut_SelectItemsDry = Hand("HandTut_SelectItemsDry", root, {}, GoodsType::Chicken_Pate);
    tut->handTut_SelectItemsRack = Hand("HandTut_SelectItemsRack", root, {}, GoodsType::SingleDryRack);
    tut->handTut_7 = Hand("HandTut_7", root, {product ? RectOf(product->btnBuy) : nullptr});
    tut->handTut_8 = Hand("HandTut_8", root, {shop ? RectOf(shop->btnExit) : nullptr});
    tut->handTut_9 = Hand("HandTut_9", root, {delivery ? RectOf(delivery->btnSpeedUp) : nullptr});
    tut->handTut_10 = Hand("HandTut_10", root, {RectOf(hud->btnOpenBox)});
    tut->handTut_Page_pet = Hand("HandTut_Page_pet", root, {category(1)});
    tut->handTut_Page_Furniture = Hand("HandTut_Page_Furniture", root, {category(2)});
    tut->handTut_Page_Product = Hand("HandTut_Page_Product", root, {category(0)});
    tut->handTut_Licenses = Hand("HandTut_Licenses", root, {tab(1)});
    tut->handTut_BuyLicenses = Hand("HandTut_BuyLicenses", root, {buyLicence});
    tut->handTut_Product = Hand("HandTut_Product", root, {tab(0)});

    // Pages 0, 1 and 2 go with the product, pet and furniture hands above, which use the same
    // category numbers. It is all or nothing: with fewer than three pages none of the three lists
    // is set.
    if (product && product->listObjPage.size() >= 3) {
        tut->scrollbarProduct = ScrollOf(product->listObjPage[0].Get());
        tut->scrollbarPet = ScrollOf(product->listObjPage[1].Get());
        tut->scrollbarRack = ScrollOf(product->listObjPage[2].Get());
    } else {
        Log::Warning("tutorial: the catalogue has no category pages; its lists are not held still");
    }
    if (licences) tut->scrollbarLicenses = ScrollOf(licences->objLicenses.Get());

    tut->arrowTut = BuildArrow();
    // The vectors are, in order, the fallback spot, the eye's offset from the target, and last the
    // height above the target to look at.
    tut->camTut_11 = CutInCamera("CamTut_11", GameObject::Find("Store/CheckOut"), {-1.0f, -0.15f, -2.3f},
                                 {3.2f, 2.1f, 3.0f}, 1.3f);
    tut->camTut_13 = CutInCamera("CamTut_13", gc.shop.Get(), {-3.3f, -0.15f, 5.5f}, {2.6f, 1.8f, -1.8f}, 1.1f);
    tut->camTut_15 = CutInCamera("CamTut_15", GameObject::Find("Street/DeliveryArea"), {-9.0f, -0.2f, 0.0f},
                                 {3.4f, 2.8f, 1.4f}, 0.2f);
    tut->camTut_TrashCan = CutInCamera("CamTut_TrashCan", GameObject::FindWithTag("TrashCan"),
                                       {-3.3f, 0.35f, -3.3f}, {2.2f, 1.4f, 1.6f}, 0.0f);
    if (Camera* cam = gc.camMain.Get()) tut->cameraBrain = cam->GetComponent<CameraRig>();
    if (!tut->cameraBrain) Log::Warning("tutorial: the main camera has no rig; the cut-ins keep its blend time");
    return tut;
}

} // namespace scenes
