// Targeting by the tag under the aim ray: which buttons show, which hint comes once per approach,
// what is highlighted; racks while a box is carried; caged pets and their buttons and card.
#include "PlayerTestSupport.h"

#include "engine/ui/Graphic.h"
#include "game/world/Excrement.h"

#include <functional>

namespace player_test {
namespace {

using engine::GameObject;
using engine::Vector3;

// What a target makes of the HUD, the hub and the tutorial before the first aim.
struct AimCase {
    const char* name;
    // Runs in a fresh world before the first frame, so it may also change the world's state, as
    // the open store and cashier rows do. The object it returns is the one whose outline is
    // checked; for the greeters that is not the tagged object.
    std::function<GameObject*(PlayerWorld&, Vector3 at)> make; // returns what gets highlighted
    bool pickUp;
    // Compared with lastToastId, which the test sets to -1 beforehand, so -1 stands for no toast
    // at all.
    int hint;            // -1: none
    // Kept apart from highlighted because a target need not light up: the fixture and the counter
    // with the cashier at work are targeted with no outline.
    bool targeted;       // becomes the current target
    bool highlighted;
    // A step other than 0 also makes the tutorial unfinished, since the test derives
    // tutorialComplete from it. Rows that leave it out run with the tutorial complete.
    int tutorialStep = 0;
};

// The tag doubles as the object's name.
GameObject* Tagged(PlayerWorld& w, const char* tag, Vector3 at) { return w.Target(tag, tag, at); }

// Rows are positional. The box row's true, 4, true, true means pick-up button shown, toast 4,
// targeted, highlighted.
const AimCase kAimCases[] = {
    {"box",
     [](PlayerWorld& w, Vector3 at) {
         Box* box = w.MakeBox(GoodsType::Fish, 6, at);
         box->outlinable.emplace_back(box->GetComponent<engine::Renderer>());
         return box->gameObject();
     },
     true, 4, true, true},
    {"fixture", [](PlayerWorld& w, Vector3 at) { return w.MakeFixture("Fixture", at - Vector3(0, 1.6f, 0), TypeShelves::DryRack)->gameObject(); },
     true, 3, true, false},
    {"price tag",
     [](PlayerWorld& w, Vector3 at) {
         GameObject* go = Tagged(w, "BoxPrice", at);
         go->AddComponent<PriceOnShelf>()->outlinable = go->GetComponent<engine::Renderer>();
         return go;
     },
     true, 14, true, true},
    {"sign, store open",
     [](PlayerWorld& w, Vector3 at) {
         // Sets this row apart from the next one: with status 1 the sign gives toast 12, with the
         // status a new world starts with it gives 13.
         w.gc->statusStore = 1;
         return Tagged(w, "Board", at);
     },
     true, 12, true, true},
    {"sign, store closed", [](PlayerWorld& w, Vector3 at) { return Tagged(w, "Board", at); }, true, 13, true, true},
    {"shop", [](PlayerWorld& w, Vector3 at) { return Tagged(w, "Shop", at); }, true, 11, true, true},
    {"shop during the first steps", [](PlayerWorld& w, Vector3 at) { return Tagged(w, "Shop", at); }, false, -1, false,
     false, 5},
    {"trash can", [](PlayerWorld& w, Vector3 at) { return Tagged(w, "TrashCan", at); }, false, 10, true, true},
    {"garbage", [](PlayerWorld& w, Vector3 at) { return Tagged(w, "Garbage", at); }, true, -1, true, true},
    {"reward crate", [](PlayerWorld& w, Vector3 at) { return Tagged(w, "BoxReward", at); }, true, -1, true, true},
    {"suitcase", [](PlayerWorld& w, Vector3 at) { return Tagged(w, "ValiMoney", at); }, true, -1, true, true},
    {"greeters",
     [](PlayerWorld& w, Vector3 at) {
         Tagged(w, "StoreEmployee", at);
         // The outline is checked on the hub's own storeEmployee and not on the tagged target, so
         // that object gets a renderer too.
         w.gc->storeEmployee->gameObject()->AddComponent<engine::MeshRenderer>();
         return w.gc->storeEmployee->gameObject(); // both light up, not only the one aimed at
     },
     true, -1, true, true},
    {"counter",
     [](PlayerWorld& w, Vector3 at) {
         GameObject* counter = GameObject::Create("CheckOut");
         counter->transform()->SetPosition(at);
         auto* checkOut = counter->AddComponent<CheckOut>();
         GameObject* desk = w.Target("Desk", "PaymentDesk", at);
         // The tag is on the desk but CheckOut is on its parent, and the desk's renderer is listed
         // there. The row therefore covers a target whose component sits higher up the hierarchy.
         desk->transform()->SetParent(counter->transform());
         checkOut->outlinableTable.emplace_back(desk->GetComponent<engine::Renderer>());
         return desk;
     },
     true, -1, true, true},
    {"counter with the cashier at work",
     [](PlayerWorld& w, Vector3 at) {
         // The active cashier is what this row tests: the counter still becomes the target, but
         // the button and the outline stay off.
         w.gc->npcSalesperson->gameObject()->SetActive(true);
         GameObject* counter = GameObject::Create("CheckOut");
         auto* checkOut = counter->AddComponent<CheckOut>();
         GameObject* desk = w.Target("Desk", "PaymentDesk", at);
         desk->transform()->SetParent(counter->transform());
         checkOut->outlinableTable.emplace_back(desk->GetComponent<engine::Renderer>());
         return desk;
     },
     false, -1, true, false},
    {"anything else", [](PlayerWorld& w, Vector3 at) { return w.Target("Wall", "Untagged", at); }, false, -1, false,
     false},
};

// Every row gets its own world and goes through the first aim, ten more frames on the same target,
// a look away and a look back, so nothing carries over from one tag to the next.
TEST(PlayerAim, EachTagGivesItsButtonsHintAndHighlight) {
    for (const AimCase& c : kAimCases) {
        SCOPED_TRACE(c.name);
        Options o;
        o.tutorialStep = c.tutorialStep;
        o.tutorialComplete = c.tutorialStep == 0;
        PlayerWorld w(o);
        // Straight ahead at 3 m, so the first frame's ray meets the target without any turning.
        GameObject* lit = c.make(w, w.Ahead(0.0f, 3.0f));
        // Cleared after the target is made, so a toast raised during the setup can't pass for the
        // aim's hint.
        w.hud->lastToastId = -1;
        w.h.Frames(1);
        EXPECT_EQ(w.Shown(&UIInGame::btnPickUp), c.pickUp);
        EXPECT_EQ(w.hud->lastToastId, c.hint);
        EXPECT_EQ(bool(w.player->goodsPickUp), c.targeted);
        EXPECT_EQ(PlayerWorld::Outlined(lit), c.highlighted);

        // The hint comes once per approach: not again while aiming, again after looking away.
        w.hud->lastToastId = -1;
        // A hint repeated on later frames would overwrite the -1 set just above.
        w.h.Frames(10);
        EXPECT_EQ(w.hud->lastToastId, -1);
        // One frame facing the other way must clear target, button and outline together. It also
        // ends the approach, which is why the same hint is due again on return.
        w.Look(0.0f, 180.0f);
        w.h.Frames(1);
        EXPECT_FALSE(w.player->goodsPickUp);
        EXPECT_FALSE(w.Shown(&UIInGame::btnPickUp));
        EXPECT_FALSE(PlayerWorld::Outlined(lit)) << "looking away switches the highlight off";
        w.Look(0.0f, 0.0f);
        w.h.Frames(1);
        EXPECT_EQ(w.hud->lastToastId, c.hint);
    }
}

TEST(PlayerAim, TheBoxCardShowsWhatIsLeftAndHidesWhenTheAimLeaves) {
    PlayerWorld w;
    Box* box = w.MakeBox(GoodsType::Fish, 6, w.Ahead(0.0f, 3.0f));
    // quantityCurrent counts the units already taken out, not those left, so the card must show 6
    // - 4 = 2.
    box->dataBox->quantityCurrent = 4; // pack size 6 in the catalogue
    w.h.Frames(1);
    ShowInforItems* card = w.hud->showInforItems.Get();
    ASSERT_TRUE(card->gameObject()->activeSelf());
    EXPECT_EQ(card->boxHit.Get(), box);
    EXPECT_EQ(card->txtCountItems->text(), "Count: 2");
    w.Look(0.0f, 180.0f);
    w.h.Frames(1);
    EXPECT_FALSE(card->gameObject()->activeSelf());
}

TEST(PlayerAim, ACarriedBoxOverARackShowsThePlaceButtonInTheFitsColour) {
    struct Case {
        const char* name;
        bool open;
        GoodsType box;
        // The fixture is a DryRack in every case, so only the Cage row has the wrong family.
        TypeShelves boxFamily;
        GoodsType onRack; // Null: empty
        bool placeShown;
        // Blue where the goods may go on the rack, red where they may not. It isn't read when
        // placeShown is false, because the loop moves on first.
        bool blue;
    };
    const Case cases[] = {
        {"closed box", false, GoodsType::Fish, TypeShelves::DryRack, GoodsType::Null, false, false},
        {"empty rack", true, GoodsType::Fish, TypeShelves::DryRack, GoodsType::Null, true, true},
        {"same goods", true, GoodsType::Fish, TypeShelves::DryRack, GoodsType::Fish, true, true},
        {"other goods", true, GoodsType::Fish, TypeShelves::DryRack, GoodsType::Bone, true, false},
        {"other family", true, GoodsType::Capybara, TypeShelves::Cage, GoodsType::Null, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerWorld w;
        Shelves* fixture = w.MakeFixture("Fixture", Vector3(0.0f, 1.0f, 3.0f), TypeShelves::DryRack);
        Rack* rack = fixture->listRack[0].Get();
        // Null rows leave the rack as built. The others give it a kind of goods before the aim,
        // and only Bone disagrees with the box.
        if (c.onRack != GoodsType::Null) {
            DataBox d;
            d.goodsType = c.onRack;
            rack->SelectGoodsType(d);
        }
        // Made off to the side, so the box is out of the line of view until Carry puts it in the
        // hand.
        Box* box = w.MakeBox(c.box, 3, Vector3(5.0f, 0.5f, 0.0f), c.boxFamily);
        w.Carry(box, c.open);
        w.h.Frames(1);
        ASSERT_EQ(w.player->goodsPickUp.Get(), rack->gameObject()) << "the ray passes the fixture to its rack";
        EXPECT_FALSE(w.Shown(&UIInGame::btnPickUp));
        EXPECT_EQ(w.Shown(&UIInGame::btnPlace), c.placeShown);
        if (!c.placeShown) continue;
        // The button and the rack's outline must agree, so both are held against this one colour.
        engine::Vector4 expected = c.blue ? w.gc->colorOutlineBlue : w.gc->colorOutlineRed;
        EXPECT_EQ(w.hud->btnPlace->targetGraphic()->color(), expected);
        EXPECT_TRUE(fixture->outlinable[0]->outline);
        EXPECT_EQ(fixture->outlinable[0]->outlineColor, expected);

        // The box is still in the hand here, so it is the aim alone that takes away the button,
        // the outline and the remembered rack.
        w.Look(0.0f, 180.0f);
        w.h.Frames(1);
        EXPECT_FALSE(w.Shown(&UIInGame::btnPlace));
        EXPECT_FALSE(fixture->outlinable[0]->outline);
        EXPECT_FALSE(w.player->rackHit);
    }
}

// A cage with two pets side by side behind its front, and droppings at its floor.
struct Cage {
    Shelves* fixture;
    Rack* rack;
    // Left and right as seen from the start position: x is -0.5 for this one and 0.5 for the
    // other.
    NPC_Pet* left;
    NPC_Pet* right;
};

// Leaves the droppings to the test that needs them.
Cage MakeCage(PlayerWorld& w) {
    Shelves* fixture = w.MakeFixture("Cage", Vector3(0.0f, 0.0f, 3.5f), TypeShelves::Cage);
    Rack* rack = fixture->listRack[0].Get();
    auto pet = [&](float x) {
        GameObject* go = w.pool->GetGoods(1);
        go->SetActive(true);
        go->transform()->SetPosition({x, 1.6f, 3.5f});
        auto* p = go->GetComponent<NPC_Pet>();
        // Belonging to a rack is what counts as caged: a test below clears this field and the care
        // buttons stay away.
        p->rack = rack;
        p->isHungry = true;
        // The starting point for the later sums: feeding adds 20 and gives 70, cleaning adds 10
        // and gives 60.
        p->idPetHappiness = 50;
        return p;
    };
    // A braced list is evaluated from left to right, so the left pet is the first one taken from
    // the pool.
    return {fixture, rack, pet(-0.5f), pet(0.5f)};
}

// The yaw that turns the view towards p, in degrees, with the height ignored. Since x comes first
// in atan2, 0 faces +z and positive angles turn right: from above the origin, a pet at x 0.5, z
// 3.5 lies at about 8.1 degrees, its neighbour at -8.1.
float YawTo(PlayerWorld& w, Vector3 p) {
    Vector3 d = p - w.aim->transform()->position();
    return std::atan2(d.x, d.z) * engine::Mathf::Rad2Deg;
}

bool PetLit(NPC_Pet* p) { return p->GetComponent<Goods>()->outlinable->outline; }

// Both pets share one cage, so goodsPickUp stays the same while petHit has to change. Noticing
// only a new goodsPickUp would leave the buttons acting on the left pet.
TEST(PlayerAim, MovingTheAimFromOnePetToAnotherTargetsTheNewOne) {
    PlayerWorld w;
    Cage cage = MakeCage(w);
    w.Look(0.0f, YawTo(w, cage.left->transform()->position()));
    w.h.Frames(1);
    ASSERT_EQ(w.player->petHit.Get(), cage.left);
    EXPECT_TRUE(w.Shown(&UIInGame::btnEat));
    EXPECT_TRUE(w.Shown(&UIInGame::btnCaress));
    EXPECT_EQ(w.hud->showInforPet->goodsSelect.Get(), cage.left->GetComponent<Goods>());

    w.Look(0.0f, YawTo(w, cage.right->transform()->position()));
    w.h.Frames(1);
    EXPECT_EQ(w.player->goodsPickUp.Get(), cage.fixture->gameObject()) << "still the same cage";
    EXPECT_EQ(w.player->petHit.Get(), cage.right);
    EXPECT_TRUE(PetLit(cage.right));
    EXPECT_FALSE(PetLit(cage.left));
    EXPECT_TRUE(w.Shown(&UIInGame::btnEat));
    EXPECT_EQ(w.hud->showInforPet->goodsSelect.Get(), cage.right->GetComponent<Goods>());

    // Feeding now feeds the pet aimed at.
    w.hud->OnClickBtnEat();
    // The click takes its pet from the current aim: the right one goes from 50 to 70 and is no
    // longer hungry, and the left one's unchanged values show it was not fed as well.
    EXPECT_FALSE(cage.right->isHungry);
    EXPECT_EQ(cage.right->idPetHappiness, 70);
    EXPECT_TRUE(cage.left->isHungry);
    EXPECT_EQ(cage.left->idPetHappiness, 50);
}

TEST(PlayerAim, APetOutsideACageGivesNoCareButtons) {
    PlayerWorld w;
    Cage cage = MakeCage(w);
    // The pet stays where it was, so the cleared rack is the only difference from the test above.
    cage.left->rack = nullptr; // in a customer's hand, say
    w.Look(0.0f, YawTo(w, cage.left->transform()->position()));
    w.h.Frames(1);
    EXPECT_FALSE(w.player->petHit);
    EXPECT_FALSE(w.Shown(&UIInGame::btnEat));
    EXPECT_FALSE(PetLit(cage.left));
}

TEST(PlayerAim, DroppingsGiveTheCleanButtonAndLookingAwayFromTheCageDropsThePet) {
    PlayerWorld w;
    Cage cage = MakeCage(w);
    // Midway between the pets and 0.3 nearer than they are, so the view straight ahead meets it
    // first.
    GameObject* dropping = w.Target("Dropping", "Excrement", {0.0f, 1.6f, 3.2f}, Vector3(0.2f));
    dropping->SetLayer(kGoodsLayer);
    auto* ex = dropping->AddComponent<Excrement>();
    // The link and the count belong together: cleaning follows this pointer to the pet and lowers
    // its count from 1 to 0.
    ex->pet = cage.right;
    cage.right->quantityExcrement = 1;
    w.h.Frames(1);
    EXPECT_EQ(w.player->excrementHit.Get(), dropping);
    EXPECT_TRUE(w.Shown(&UIInGame::btnCleanUp));
    EXPECT_TRUE(PlayerWorld::Outlined(dropping));

    // No frame runs between the click and the checks, so the click itself must hide the dropping
    // and the button.
    w.hud->OnClickBtnCleanUp();
    EXPECT_EQ(cage.right->quantityExcrement, 0);
    EXPECT_EQ(cage.right->idPetHappiness, 60);
    EXPECT_FALSE(dropping->activeSelf());
    EXPECT_FALSE(w.Shown(&UIInGame::btnCleanUp));

    // A pet has to be the target first, or the missing button after looking away would prove
    // nothing.
    w.Look(0.0f, YawTo(w, cage.left->transform()->position()));
    w.h.Frames(1);
    ASSERT_TRUE(w.Shown(&UIInGame::btnEat));
    w.Look(0.0f, 180.0f);
    w.h.Frames(1);
    EXPECT_FALSE(w.player->petHit);
    EXPECT_FALSE(w.Shown(&UIInGame::btnEat)) << "no feeding a pet one is not looking at";
}

} // namespace
} // namespace player_test
