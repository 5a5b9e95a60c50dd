/*
 * Searches the pairs again from the start after each merge, since the grown rectangle may now meet
 * ones already passed.
 */
#include "regions.h"

namespace th::sdl {

void mergeOverlapping(std::vector<SDL_Rect>& rs) {
    for (bool merged = true; merged;) {
        merged = false;
        for (size_t i = 0; i < rs.size() && !merged; ++i)
            for (size_t j = i + 1; j < rs.size(); ++j)
                if (intersects(rs[i], rs[j]) && area(unite(rs[i], rs[j])) <= area(rs[i]) + area(rs[j])) {
                    // Two 10x10 squares 5 apart sideways merge (150 <= 200); 5 apart both ways
                    // they stay (225 > 200).
                    rs[i] = unite(rs[i], rs[j]);
                    rs.erase(rs.begin() + long(j));
                    merged = true;
                    break;
                }
    }
}

}  // namespace th::sdl
