#pragma once

#include "OfficeEngine.h"

#include <functional>
#include <memory>

using OfficeEngineMaker = std::function<std::unique_ptr<OfficeEngine>()>;

// The engine the convert command and the start-up check use: the office suite on this machine,
// unless a maker was installed (tests script the engine this way).
std::unique_ptr<OfficeEngine> MakeOfficeEngine();
// nullptr restores the real engine. Set before any worker runs.
void SetOfficeEngineMaker(OfficeEngineMaker maker);
