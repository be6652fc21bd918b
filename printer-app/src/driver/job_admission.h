// The printer app's jobs through their printer's JobGate: the document
// filters, the stream file callback and the raster callbacks admit the job
// before they touch it or the device, and the job leaves when its work ends.
//
// A second start of a job (PAPPL's scheduler starting one job on two
// threads, or a job PAPPL streams as a raster also started from the spool)
// never returns: the thread is parked for good. Whatever such a thread
// returned, PAPPL would finish the job a second time, on a job another thread
// still prints or has finished: the job entered twice in the printer's list
// of completed jobs (freed twice later), the printer's current job cleared
// under another job, its device closed under another. PAPPL 1.3.1 offers no
// way to drop a started job, so a parked thread is the only answer that
// leaves PAPPL's state as the first start makes it.
#pragma once

#include <pappl/pappl.h>

namespace inkband::printer_app {

class JobAdmission {
public:
    // Waits for the job's turn on its printer (JobGate::Enter), as long as
    // the job is neither cancelled nor the server shutting down; then
    // admitted() is true. `device` is the one PAPPL handed the callback.
    // Called again on the thread that holds the job's admission (a document
    // filter's raster callbacks), it returns a second hold of the same.
    static JobAdmission Admit(pappl_job_t* job, pappl_device_t* device);

    JobAdmission(JobAdmission&& other) noexcept;
    JobAdmission& operator=(JobAdmission&&) = delete;
    JobAdmission(const JobAdmission&) = delete;
    JobAdmission& operator=(const JobAdmission&) = delete;
    // Leaves the gate (the first hold only).
    ~JobAdmission();

    bool admitted() const { return device_ != nullptr; }
    // The device the job writes to. For a file: printer one opened for this
    // job and closed when it leaves: PAPPL closes a file: printer's device at
    // the end of every job, also while the next job, started beside it, waits
    // with the same device, and names the file after the job that opened it.
    pappl_device_t* device() const { return device_; }

private:
    JobAdmission() = default;

    pappl_job_t* job_ = nullptr;
    pappl_device_t* device_ = nullptr;
    bool owner_ = false;     // the first hold: leaves the gate
    bool ownDevice_ = false;  // device_ was opened for this job
};

// Parks the calling thread for good: a second start of `job` (see above),
// logged once per job.
[[noreturn]] void ParkForGood(pappl_job_t* job);

// True once the job is cancelled or the server is shutting down (asked to, or
// stopped): every loop of the app's over a job's rows or pages asks it, so
// that both take effect within a moment.
bool JobStopped(pappl_job_t* job);

// Whether the job was cancelled by Cancel-Job. PAPPL's papplJobIsCanceled
// also says so of an aborted job.
bool JobCancelled(pappl_job_t* job);

// After a job whose work ended (`started`) or never began because the server
// is shutting down: reports it aborted (aborted-by-system) with a message, and
// returns false, what the callback then returns. A cancelled job is left to
// PAPPL, which ends it canceled.
bool EndStoppedJob(pappl_job_t* job, bool started);

}  // namespace inkband::printer_app
