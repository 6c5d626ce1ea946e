#include "ConverterApp.h"

#include "app/AppSettings.h"
#include "app/LanguageResources.h"
#include "app/SettingsFile.h"
#include "app/WorkingFolder.h"
#include "conversion/OfficeVersionCheck.h"

int main(int argc, char* argv[])
{
    ConverterApp app(argc, argv);
    StartupSteps steps;
    steps.loadLanguageLibrary = [] { LoadLanguageLibrary(); };
    steps.loadSettings = [] { return LoadSettings(TheAppSettings()); };
    steps.createWorkingFolder = [] { return CreateWorkingFolder(); };
    steps.checkOfficeAvailable = [] { CheckOfficeAvailable(); };
    steps.workingFolder = [] { return WorkingFolder(); };
    steps.saveSettings = [] { SaveSettings(TheAppSettings()); };
    steps.unloadLanguageLibrary = [] { UnloadLanguageLibrary(); };
    steps.removeWorkingFolder = [] { RemoveWorkingFolder(WorkingFolder()); };
    return app.Run(steps);
}
