// What the clip generator writes: the clip library, the graph and the figure template.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "animgen_pose.h"

namespace animgen {

// Written in the order its keys were made, so a record reads name first.
using ojson = nlohmann::ordered_json;

ojson ClipsFile(const std::vector<ClipPlan>& clips);
ojson GraphFile();
ojson FigureTemplate();

// Numbers rounded to 4 decimals, so the files read as they were authored.
void RoundNumbers(ojson& j);
// Records open one per line while they hold lists of records; the innermost are compact.
std::string Write(const ojson& j);

}  // namespace animgen
