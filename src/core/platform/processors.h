#pragma once

// The cores this process may run on, which a taskset or a container may limit; at
// least 1.
int UsableCores();

// From now on this thread, and the threads and programs it starts, give way to the
// program's other threads when the cores are all busy: a batch's work yields to the
// window that shows it.
void YieldToOtherWork();
