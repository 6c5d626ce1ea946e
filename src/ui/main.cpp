#include "ConverterApp.h"
#include "conversion/OfficeVersionCheck.h"

int main(int argc, char* argv[])
{
    ConverterApp app(argc, argv);
    StartupSteps steps;
    steps.checkOfficeAvailable = [] { CheckOfficeAvailable(); };
    return app.Run(steps);
}
