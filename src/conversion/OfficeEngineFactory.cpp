/*
 * Picks which engine the caller will own.
 */
#include "OfficeEngineFactory.h"

#include "LibreOfficeEngine.h"

std::unique_ptr<OfficeEngine> MakeOfficeEngine(const OfficeEngineMaker& maker)
{
    // Calling an empty std::function would throw.
    if (maker)
        return maker();
    return std::make_unique<LibreOfficeEngine>();
}
