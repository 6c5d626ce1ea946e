#include "Session.h"

#include "conversion/LibreOfficeEngine.h"
#include "conversion/OfficeProfile.h"

Session::Session()
    : m_resident(std::make_shared<ResidentRenderWorker>(LibreOfficeEngine::FindProgram(), OfficeProfile::DefaultFolder()))
{
    m_presentation.Reset();
}

Session::~Session() = default;

std::unique_ptr<OfficeEngine> Session::MakeOfficeEngine() const
{
    if (m_officeEngineMaker)
        return m_officeEngineMaker();
    auto engine = std::make_unique<LibreOfficeEngine>();
    engine->SetResidentWorker(m_resident);
    return engine;
}

void Session::SetOfficeEngineMaker(OfficeEngineMaker maker)
{
    m_officeEngineMaker = std::move(maker);
}
