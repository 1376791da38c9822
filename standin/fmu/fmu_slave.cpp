// The product's FMU slave library as the stand-in core ships it: the FMI 2.0 entry points that
// tell a master what it is loading. Running a project through it is the core's, outside.
#define FMU_SLAVE_API extern "C" __attribute__((visibility("default")))

FMU_SLAVE_API const char* fmi2GetVersion() { return "2.0"; }
FMU_SLAVE_API const char* fmi2GetTypesPlatform() { return "default"; }
