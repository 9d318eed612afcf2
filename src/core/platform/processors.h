#pragma once

// The cores this process may run on, which a taskset or a container may limit; at
// least 1.
int UsableCores();
