#include "OfficeEngineFactory.h"

#include "LibreOfficeEngine.h"

namespace {

OfficeEngineMaker& Maker()
{
    static OfficeEngineMaker maker;
    return maker;
}

} // namespace

std::unique_ptr<OfficeEngine> MakeOfficeEngine()
{
    if (Maker())
        return Maker()();
    return std::make_unique<LibreOfficeEngine>();
}

void SetOfficeEngineMaker(OfficeEngineMaker maker)
{
    Maker() = std::move(maker);
}
