#pragma once
// The SysOp's bulletin command, run in the door directory while nodes may be playing:
//   zendaro --bulletins    rewrites both top-ten bulletins (and the scores page, when set up)
//                          from the player file as it stands
// for cron, after a restore or a season's reset. It posts exactly what a node posts after a
// game for dollars (PostTopTen), reading the player file and replacing each file whole the
// way a node does, so it is safe beside playing nodes.
#include <ostream>
#include <string>
#include <vector>

#include "env/clock.h"
#include "env/files.h"

namespace zendaro {

// Over the door directory's `files`, the clock dating the scores page. Writes what it wrote
// to `out`, or one line saying what went wrong to `err`. Returns the exit code: 0 when done,
// 1 on any error (operands, ZENDARO missing or naming no bulletin and no page set up, the
// player file missing or unusable, a bulletin that cannot be written).
int RunBulletinsCommand(Files& files, Clock& clock, const std::vector<std::string>& operands,
                        std::ostream& out, std::ostream& err);

}  // namespace zendaro
