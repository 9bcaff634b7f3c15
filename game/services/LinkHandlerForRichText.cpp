#include "game/services/LinkHandlerForRichText.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "sdk/UrlOpener.h"

void LinkHandlerForRichText::Awake() {
    _richTextBox = GetComponent<engine::Text>();
    _canvasToCheck = GetComponentInParent<engine::Canvas>();
    if (!_richTextBox) engine::Log::Warning(engine::Str("LinkHandlerForRichText on '", name(), "' has no text"));
}

void LinkHandlerForRichText::OnPointerClick(engine::PointerEventData& e) {
    if (!_richTextBox) return;
    // The text maps the screen point through its own canvas (overlay or world view).
    const std::string link = _richTextBox->FindLinkAt(e.position);
    if (link.empty()) return;
    sdk::UrlOpener::Open(link);
}
