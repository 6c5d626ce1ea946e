/*
 * Starts each session with a reset presentation and passes the installed maker on whenever an
 * office engine is wanted.
 */
#include "Session.h"

Session::Session()
{
    m_presentation.Reset();
}

Session::~Session() = default;

std::unique_ptr<OfficeEngine> Session::MakeOfficeEngine() const
{
    // The :: reaches the free function; the bare name would find this member instead.
    return ::MakeOfficeEngine(m_officeEngineMaker);
}

void Session::SetOfficeEngineMaker(OfficeEngineMaker maker)
{
    m_officeEngineMaker = std::move(maker);
}
