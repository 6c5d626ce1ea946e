#pragma once

#include "OfficeEngine.h"

#include <functional>
#include <memory>

// Makes the engine a conversion or the start-up check uses; tests install one that scripts it.
using OfficeEngineMaker = std::function<std::unique_ptr<OfficeEngine>()>;

// The maker's engine, or the office suite on this machine when the maker is empty.
std::unique_ptr<OfficeEngine> MakeOfficeEngine(const OfficeEngineMaker& maker);
