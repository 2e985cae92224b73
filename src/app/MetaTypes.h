#pragma once

// Registers the value types that cross threads in queued signals and invocations.
void registerMetaTypes();
