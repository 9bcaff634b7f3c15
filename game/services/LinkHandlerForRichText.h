#pragma once
// Opens the web link the player taps in a rich text: the link's id is the address itself,
// <link="https://...">here</link>. A tap outside every link opens nothing; only web and store links
// are ever opened.
#include "engine/Component.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/Text.h"

class LinkHandlerForRichText : public engine::Component, public engine::IPointerClickHandler {
    ENGINE_COMPONENT(LinkHandlerForRichText)

    engine::Ref<engine::Text> _richTextBox;      // the text on this object, taken at creation
    engine::Ref<engine::Canvas> _canvasToCheck;  // the nearest canvas above, taken at creation

    void Awake() override;
    void OnPointerClick(engine::PointerEventData& e) override;
};
