#include "ConverterApp.h"

int main(int argc, char* argv[])
{
    ConverterApp app(argc, argv);
    StartupSteps steps;
    return app.Run(steps);
}
