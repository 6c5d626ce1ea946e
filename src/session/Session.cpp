/*
 * Builds the session with an empty presentation and keeps its texts, messages and office engines
 * in step.
 */
#include "Session.h"

#include "conversion/LibreOfficeEngine.h"
#include "conversion/OfficeProfile.h"
#include "app/TextTable.h"

Session::Session()
    : m_resident(std::make_shared<ResidentRenderWorker>(LibreOfficeEngine::FindProgram(), OfficeProfile::DefaultFolder()))
{
    m_presentation.Reset();
}

Session::~Session() = default;

void Session::UseLanguagePack(std::unique_ptr<LanguagePack> pack)
{
    m_pack = std::move(pack);
    m_texts = m_pack ? m_pack->Texts() : TextTable::BuiltIn();
    // The messenger speaks the table it was given, so it must be renewed whenever m_texts changes.
    m_messages = m_messages.Speaking(m_texts);
}

void Session::ShareTextsOf(const Session& other)
{
    m_texts = other.m_texts;
    m_messages = m_messages.Speaking(m_texts);
}

QString Session::LanguageOfTexts() const
{
    return m_texts->Language();
}

std::unique_ptr<OfficeEngine> Session::MakeOfficeEngine() const
{
    // An installed maker's engine is returned as it comes, without the session's texts or render
    // worker.
    if (m_officeEngineMaker)
        return m_officeEngineMaker();
    auto engine = std::make_unique<LibreOfficeEngine>();
    engine->SetTexts(m_texts);
    engine->SetResidentWorker(m_resident);
    return engine;
}

void Session::SetOfficeEngineMaker(OfficeEngineMaker maker)
{
    m_officeEngineMaker = std::move(maker);
}
