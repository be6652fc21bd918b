/*
 * Takes a job through its printer's gate and hands out the device it writes to. Admit enters the
 * gate, opens a separate device for a file: printer, and notes job and device in thread-local
 * variables, so that a nested Admit on the same thread gets a hold without entering again. The
 * destructor of the owning hold undoes all this and lets the next job in. A second start is
 * parked, and a job stopped while waiting goes through EndStoppedJob.
 */
#include "driver/job_admission.h"

#include <condition_variable>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>

#include "driver/job_gate.h"
#include "driver/job_recovery.h"
#include "server_memory.h"

namespace inkband::printer_app {
namespace {

// The gates of all printers, by printer number. Never destroyed: threads
// wait in them, or are parked, until the process ends.
struct Gates {
    std::mutex mutex;
    std::map<int, std::unique_ptr<JobGate>> byPrinter;
    std::set<std::pair<int, int>> parked;  // (printer, job) with a thread parked
};

Gates& AllGates() {
    static Gates* gates = new Gates;
    return *gates;
}

JobGate& GateOf(pappl_printer_t* printer) {
    Gates& gates = AllGates();
    const std::lock_guard<std::mutex> lock(gates.mutex);
    // A new printer number yields a null pointer, filled on the next line. Gates live on the heap
    // and are not erased, so the returned reference stays good after the lock is released.
    std::unique_ptr<JobGate>& gate = gates.byPrinter[papplPrinterGetID(printer)];
    if (!gate) gate = std::make_unique<JobGate>();
    return *gate;
}

// The job this thread holds an admission for, and its device.
thread_local pappl_job_t* tHeldJob = nullptr;
thread_local pappl_device_t* tHeldDevice = nullptr;

}  // namespace

// The parked thread holds no lock and touches nothing from here on.
void ParkForGood(pappl_job_t* job) {
    Gates& gates = AllGates();
    bool first = false;
    {
        const std::lock_guard<std::mutex> lock(gates.mutex);
        // False when the pair is already in the set, so a third start of the job parks without a
        // second log line.
        first = gates.parked.emplace(papplPrinterGetID(papplJobGetPrinter(job)), papplJobGetID(job)).second;
    }
    if (first) {
        papplLogJob(job, PAPPL_LOGLEVEL_ERROR,
                    "The job was started a second time (PAPPL's scheduler); the second start waits for good.");
    }
    // Allocated and not freed, so that no destructor runs at exit on a condition variable that
    // threads still wait on.
    static std::mutex* parking = new std::mutex;
    static std::condition_variable* never = new std::condition_variable;
    std::unique_lock<std::mutex> lock(*parking);
    while (true) never->wait(lock);
}

bool JobCancelled(pappl_job_t* job) { return papplJobIsCanceled(job) && papplJobGetState(job) != IPP_JSTATE_ABORTED; }

bool JobStopped(pappl_job_t* job) {
    return papplJobIsCanceled(job) || papplSystemIsShutdown(papplPrinterGetSystem(papplJobGetPrinter(job)));
}

bool EndStoppedJob(pappl_job_t* job, bool started) {
    if (!papplJobIsCanceled(job)) {
        // Saved as aborted, the job is pending again at the next start when
        // its document could be kept (job_recovery.h).
        const bool again = KeepDocumentForRestart(job);
        std::string message = started ? "the server shut down during the job" : "the server shut down before the job printed";
        if (again) message += "; it prints when the server starts again";
        papplLogJob(job, PAPPL_LOGLEVEL_WARN, "%s", message.c_str());
        papplJobSetReasons(job, PAPPL_JREASON_ABORTED_BY_SYSTEM, PAPPL_JREASON_NONE);
        papplJobSetMessage(job, "%s", message.c_str());
    }
    return false;
}

JobAdmission JobAdmission::Admit(pappl_job_t* job, pappl_device_t* device) {
    JobAdmission admission;
    admission.job_ = job;
    // Must come before the gate: Enter would answer Duplicate for the job already inside, and the
    // thread would park itself while holding the gate. This hold keeps owner_ false, so its
    // destructor does nothing.
    if (tHeldJob == job) {
        admission.device_ = tHeldDevice;
        return admission;
    }
    pappl_printer_t* printer = papplJobGetPrinter(job);
    JobGate& gate = GateOf(printer);
    switch (gate.Enter(papplJobGetID(job), [job] { return JobStopped(job); })) {
        case JobGate::Entry::Duplicate: ParkForGood(job);
        case JobGate::Entry::Stopped: EndStoppedJob(job, false); return admission;
        case JobGate::Entry::Admitted: break;
    }
    // Set before the device is opened, so that the failure return below also leaves the gate,
    // through the destructor.
    admission.owner_ = true;
    const char* uri = papplPrinterGetDeviceURI(printer);
    if (uri != nullptr && std::strncmp(uri, "file:", 5) == 0) {
        device = papplDeviceOpen(uri, papplJobGetName(job), papplLogDevice, papplPrinterGetSystem(printer));
        admission.ownDevice_ = device != nullptr;
    }
    if (device == nullptr) {
        papplLogJob(job, PAPPL_LOGLEVEL_ERROR, "Unable to open the device.");
        papplJobSetReasons(job, PAPPL_JREASON_ABORTED_BY_SYSTEM, PAPPL_JREASON_NONE);
        papplJobSetMessage(job, "%s", "the device could not be opened");
        return admission;  // leaves the gate at once
    }
    admission.device_ = device;
    tHeldJob = job;
    tHeldDevice = device;
    return admission;
}

// Clears owner_ in the source, whose destructor then returns early: the gate is left once and the
// device closed once.
JobAdmission::JobAdmission(JobAdmission&& other) noexcept
    : job_(std::exchange(other.job_, nullptr)),
      device_(std::exchange(other.device_, nullptr)),
      owner_(std::exchange(other.owner_, false)),
      ownDevice_(std::exchange(other.ownDevice_, false)) {}

JobAdmission::~JobAdmission() {
    if (!owner_) return;
    // Closed while the job is still inside the gate, so the next job starts only after this one's
    // output is closed.
    if (ownDevice_) papplDeviceClose(device_);
    if (tHeldJob == job_) {
        tHeldJob = nullptr;
        tHeldDevice = nullptr;
    }
    GateOf(papplJobGetPrinter(job_)).Leave(papplJobGetID(job_));
    ReturnFreedMemory();
}

}  // namespace inkband::printer_app
