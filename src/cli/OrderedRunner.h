#pragma once
// Runs independent jobs on several threads while the caller sees them finish in input order.
#include <cstddef>
#include <exception>
#include <functional>
#include <vector>

namespace imgrectify {

// work(i) runs for every i in [0, lanes.size()) on up to maxThreads threads. Jobs with the same
// lane number run one after the other in index order on one thread, so jobs that touch the same
// file keep the order a serial run gives them. The jobs share one picture memory budget
// (picture/PictureMemory.h): a job whose pictures do not fit waits for others to end. report(i, failure) runs on the calling thread
// for i = 0, 1, 2 ... as soon as jobs 0..i have ended; failure holds what work(i) threw, or is
// null. Returns after every job has ended and been reported.
void RunInOrder(const std::vector<size_t>& lanes, unsigned maxThreads,
                const std::function<void(size_t)>& work,
                const std::function<void(size_t, const std::exception_ptr&)>& report);

// The number of threads worth starting here: the hardware's, at least 1.
unsigned HardwareThreads();

// Lanes for jobs that never touch one file: each job a lane of its own.
std::vector<size_t> SeparateLanes(size_t jobs);

// The threads RunInOrder starts for these lanes: one per lane, at most maxThreads.
unsigned RunnerThreads(const std::vector<size_t>& lanes, unsigned maxThreads);

}  // namespace imgrectify
