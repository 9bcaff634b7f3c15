#pragma once

namespace scenes {

// What a store built later can take ready-made, done on other threads while the window and GL
// start: every figure the game ships (assets/models/*.glb) parsed into the model cache, and the
// images kit::RegisterSprites() paints. StartDirectly begins it, before the window opens. Starts
// once; returns at once.
void PreloadStore();

// Waits until that work is done; at once when none was started. True when the kit's images were
// painted by it, so the builder need not paint them again. A builder that loads figures calls it
// first, so no figure is parsed twice.
bool AwaitPreload();

} // namespace scenes
