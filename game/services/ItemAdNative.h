#pragma once
// The layout of a native ad. Nothing fills its slots or reads its fields in this game; it keeps the
// layout the scenes were made with.
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

class ItemAdNative : public engine::Component {
    ENGINE_COMPONENT(ItemAdNative)

    enum class Dimension { Width = 0, Height = 1, Both = 2 };

    Dimension fitBg = Dimension::Width;
    engine::Vector2 limitFitSize{0.0f};
    bool keepBgSize = false;
    engine::Ref<engine::Image> bg;
    engine::Ref<engine::Image> adIconGame;
    engine::Ref<engine::Image> adChoices;
    engine::Ref<engine::Image> adImage;
    engine::Ref<engine::Text> txtAdHeadline;
    engine::Ref<engine::Text> txtAdBody;
    engine::Ref<engine::Text> txtAdAdvertiser;
    engine::Ref<engine::Text> txtAdCallToAction;
    engine::Ref<engine::GameObject> btnCallAction;
    engine::Ref<engine::GameObject> noAdCover;
    engine::Ref<engine::Canvas> canvas;
    bool autoUseBgSize = false;
    engine::Ref<engine::RectTransform> itemRect;
    float originalHeight = 0.0f;
    bool isFirstSetupCallback = false;

    void Start() override;
    // The scene builder's edit step: with autoUseBgSize and a background, take the background's size.
    void OnValidate();
};
