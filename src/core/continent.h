#pragma once

// The continent under which the locations page files a country. The page shows them in an
// order of its own; this declaration order is not a display order.
enum class Continent { asia, europe, northAmerica, southAmerica, oceania, africa, middleEast, other };
