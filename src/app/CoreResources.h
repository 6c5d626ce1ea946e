#pragma once

// The core is a static library, so its compiled-in resources (":/kv") are registered by hand.
// Safe to call any number of times from any thread.
void EnsureCoreResources();
