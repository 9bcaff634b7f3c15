// The small services: rich-text links, canvas fitting, the in-scene ads start and the
// connectivity check nothing starts.
#include "ServicesTestSupport.h"

#include "engine/Screen.h"
#include "engine/ui/Ui.h"
#include "game/services/InWorldAdsStarter.h"
#include "game/services/ItemAdNative.h"
#include "game/services/LinkHandlerForRichText.h"
#include "game/services/NetworkController.h"
#include "game/services/ResolutionFixer.h"
#include "tests/support/LoopbackServer.h"

#include <chrono>
#include <thread>

using namespace services_test;

namespace {

// Test fixture with a canvas and a URL opener that only records addresses and reports success, so
// a test reads from the list what a tap would have opened. Each test builds the one service it
// needs on top of this and drives it by taps, frames or direct calls.
class SmallServices : public ServicesTest {
protected:
    SmallServices() {
        // The base constructor has already reset the opener, so this one stays in place for the
        // test. It captures this, and the base destructor's reset is what ends its use.
        sdk::UrlOpener::SetOpener([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
        canvas = engine::Ui::CreateCanvas("Canvas");
    }
    // ResetServices does not touch the screen size, so the sizes set by the canvas test are undone
    // here for the tests that follow.
    ~SmallServices() override { engine::Screen::SetSize(1920, 1080); }

    LinkHandlerForRichText* LinkText(const std::string& name, const std::string& text, engine::Vector2 size) {
        auto* t = engine::Ui::Create<engine::Text>(name, canvas->transform(), {}, size);
        t->SetText(text);
        // Centring decides what a click on the middle of the element hits, and the mixed-text test
        // depends on that.
        t->SetAlignment(engine::TextAnchor::MiddleCenter);
        return t->gameObject()->AddComponent<LinkHandlerForRichText>();
    }
    // A tap at the middle of the first glyph of link `index`.
    static engine::PointerEventData TapOnLink(const engine::Text* t, int index) {
        engine::PointerEventData e;
        const auto layout = t->Layout();
        for (const auto& g : layout.glyphs) {
            // A glyph knows only its run, and the run knows its link. If no glyph belongs to the
            // link, the event keeps its default position.
            if (t->richText().runs[std::size_t(g.run)].link != index) continue;
            t->rectTransform()->LocalPointToScreenPoint({g.x + g.advance / 2, g.y + g.height / 2}, &e.position);
            break;
        }
        return e;
    }

    engine::GameObject* canvas = nullptr;
    std::vector<std::string> opened;
};

} // namespace

TEST_F(SmallServices, ATapOnALinkOpensItsAddressAndATapBesideItOpensNothing) {
    auto* whole = LinkText("Policy", "<link=\"https://example.com/privacy\">Privacy policy</link>", {300, 40});
    Frames(1);
    // True means only that the element took the tap. Whether an address was opened shows in the
    // recorded list alone.
    EXPECT_TRUE(engine::UiTest::Click("Canvas/Policy"));
    EXPECT_EQ(opened, (std::vector<std::string>{"https://example.com/privacy"}));

    opened.clear();
    // The visible text has 33 characters with the link on the 10th to 14th, so the middle falls
    // into the word "and".
    auto* mixed = LinkText("Terms", "Read the <link=\"https://example.com/terms\">terms</link> and the rest of it", {900, 40});
    Frames(1);
    EXPECT_TRUE(engine::UiTest::Click("Canvas/Terms")); // the middle is plain text
    EXPECT_TRUE(opened.empty());
    auto tap = TapOnLink(mixed->_richTextBox.Get(), 0);
    // Calls the handler directly, because Click aims at the middle of the element and would miss
    // the link.
    mixed->OnPointerClick(tap);
    EXPECT_EQ(opened, (std::vector<std::string>{"https://example.com/terms"}));
    (void)whole;
}

TEST_F(SmallServices, ALinkToAnythingButAWebOrStorePageIsNotOpened) {
    // The whole text is the link, so the tap surely lands on it and the empty list comes from the
    // refusal, not from a miss.
    auto* bad = LinkText("Bad", "<link=\"file:///etc/passwd\">open</link>", {300, 40});
    Frames(1);
    EXPECT_TRUE(engine::UiTest::Click("Canvas/Bad"));
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(log.Contains("refused to open", engine::LogLevel::Warning));
    (void)bad;
}

TEST_F(SmallServices, TheCanvasMatchesWidthUpToTheReferenceShapeAndHeightBeyond) {
    struct Case {
        int w, h;
        float match;
    };
    // The reference shape is 1920 by 1080, about 1.7778. 2560x1440 has exactly that ratio and
    // still matches width (0), while 1921x1080 at about 1.7787 is already beyond it and matches
    // height (1).
    const Case cases[] = {{2400, 1080, 1}, {1920, 1080, 0}, {1440, 1080, 0}, {1080, 1920, 0}, {2560, 1440, 0}, {1921, 1080, 1}};
    auto* scaler = canvas->GetComponent<engine::CanvasScaler>();
    ASSERT_NE(scaler, nullptr);
    auto* holder = engine::GameObject::Create("fixer");
    // Inactive while it is being set up, so that the scaler and the callback are in place before
    // the first enabling runs the fit.
    holder->SetActive(false);
    auto* fixer = holder->AddComponent<ResolutionFixer>();
    fixer->canvasScaler = scaler;
    int raised = 0;
    fixer->OnChangeSize = [&] { ++raised; };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        engine::Screen::SetSize(c.w, c.h);
        // Neither of the two possible results, so a fit that did not run cannot pass on the value
        // left by the case before.
        scaler->SetMatchWidthOrHeight(0.5f);
        holder->SetActive(true); // the fit runs on every enabling
        EXPECT_EQ(scaler->matchWidthOrHeight(), c.match);
        // The next SetActive(true) is an enabling only if the object was switched off first.
        holder->SetActive(false);
    }
    // One call for each enabling, also where two shapes in a row give the same match.
    EXPECT_EQ(raised, int(std::size(cases)));
}

TEST_F(SmallServices, TheInSceneAdsStartWithTheCameraAndTheFixedAudience) {
    auto* cam = engine::GameObject::Create("Main Camera")->AddComponent<engine::Camera>();
    auto* starter = engine::GameObject::Create("ads")->AddComponent<Bravik::InWorldAdsStarter>();
    starter->mainCamera = cam;
    // Adding the component starts nothing yet. The start comes with the first frame, which leaves
    // time to assign the camera.
    EXPECT_FALSE(sdk::InSceneAds::initialized());
    Frames(1);
    EXPECT_TRUE(sdk::InSceneAds::initialized());
    EXPECT_EQ(sdk::InSceneAds::mainCamera(), cam);
    EXPECT_EQ(sdk::InSceneAds::userAge(), 21);
    EXPECT_EQ(sdk::InSceneAds::userGender(), sdk::Gender::Male);
    auto* other = engine::GameObject::Create("Other Camera")->AddComponent<engine::Camera>();
    // Swaps the camera of ads that are already running.
    starter->OnGamePhaseChange(other);
    EXPECT_EQ(sdk::InSceneAds::mainCamera(), other);
}

TEST_F(SmallServices, TheNativeAdLayoutRemembersItsHeightAndTakesTheBackgroundSizeOnEdit) {
    auto* item = engine::Ui::CreateElement("Native", canvas->transform(), {}, {300, 120});
    auto* bg = engine::Ui::Create<engine::Image>("Bg", item->transform(), {}, {280, 90});
    auto* native = item->AddComponent<ItemAdNative>();
    native->itemRect = item->GetComponent<engine::RectTransform>();
    native->bg = bg;
    native->autoUseBgSize = true;
    // Takes over the background's 280 by 90 and then clears the flag, so the flag works as a
    // one-time request and a later edit of the limit is not overwritten.
    native->OnValidate();
    EXPECT_EQ(native->limitFitSize, engine::Vector2(280, 90));
    EXPECT_FALSE(native->autoUseBgSize);
    Frames(1);
    // Taken from the item's own rectangle (120), not from the background (90).
    EXPECT_EQ(native->originalHeight, 120.0f);
}

TEST_F(SmallServices, TheNetworkCheckIsInertUntilStartedThenAsksTheLocalServerWithinItsTimeLimit) {
    test_support::LoopbackServer server(test_support::LoopbackServer::Ok("<html></html>"));
    auto* first = engine::GameObject::Create("net1")->AddComponent<NetworkController>();
    auto* secondObject = engine::GameObject::Create("net2");
    auto* second = secondObject->AddComponent<NetworkController>();
    Frames(1);
    // The newest component takes over the instance. The older one's object is destroyed, so first
    // must not be used after this frame.
    EXPECT_EQ(NetworkController::instance, second);
    EXPECT_EQ(engine::GameObject::Find("net1"), nullptr); // the older one's object is gone
    (void)first;

    second->CheckNetwork();
    Frames(5);
    EXPECT_EQ(server.requests(), 0); // nothing starts the check by itself

    second->checkUrl = server.Url();
    second->StartCoroutine(second->Check());
    // The answer comes over a real socket, so the sleep gives the server time between frames. The
    // bound of 500 rounds, at least a second of sleep, turns a missing answer into a failed check
    // instead of a hang.
    for (int i = 0; i < 500 && !log.Contains("Have network"); ++i) {
        Frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(log.Contains("Have network"));
    EXPECT_EQ(server.requests(), 1);

    // A server that never answers: the check gives up in time and says nothing of a network.
    log.Clear();
    test_support::LoopbackServer silent("", true);
    second->checkUrl = silent.Url();
    // Well below the two seconds or more that the loop allows, so the check's own limit ends the
    // wait.
    second->timeoutSeconds = 0.3f;
    const auto start = std::chrono::steady_clock::now();
    second->StartCoroutine(second->Check());
    for (int i = 0; i < 1000 && !log.Contains("network check:"); ++i) {
        Frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(log.Contains("network check:"));
    EXPECT_FALSE(log.Contains("Have network"));
    // Wide slack over the 0.3 seconds, so that a slow machine does not fail the test.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));

    // An answer with an error status is no network either.
    log.Clear();
    // A complete and valid response, so the connection succeeds and the status alone decides.
    test_support::LoopbackServer failing("HTTP/1.1 503 Busy\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    second->checkUrl = failing.Url();
    second->StartCoroutine(second->Check());
    for (int i = 0; i < 500 && !log.Contains("network check:"); ++i) {
        Frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(log.Contains("network check: HTTP 503"));
    EXPECT_FALSE(log.Contains("Have network"));
    // Proves that the 503 came from this server and that the check did not ask a second time.
    EXPECT_EQ(failing.requests(), 1);

    // Its built-in public address is never reached from here.
    log.Clear();
    second->checkUrl = "https://example.com/";
    second->StartCoroutine(second->Check());
    // No sleeping is needed here, as the refusal does not wait for any server.
    Frames(3);
    EXPECT_TRUE(log.Contains("only this machine is reachable"));
    EXPECT_FALSE(log.Contains("Have network"));
}
