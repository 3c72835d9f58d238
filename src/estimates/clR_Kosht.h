#pragma once
// The estimates register: the year's schedule, estimate and plan of the chosen kind of schedule.


void ShowR_Kosht();
