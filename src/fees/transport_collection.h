#pragma once

#include "../common/calendar.h"
#include "../store/record_store.h"

#include <cstdint>
#include <string>
#include <vector>

namespace sorvint {

// The Collection tab: one calendar month of every assignment, the summary bar, the collection
// dialog, the history and the collection itself.

struct TransportTableQuery {
    int month = 0; // 0..11
    int year = 0;
    Json routeId;             // null for every route
    std::string search;       // part of a student's or father's name, without regard to case
    std::string show = "all"; // "all", "due", "paid"
    CalendarDay today;        // the page's calendar day
    long long page = 1;       // clamped into range
};

// The table comes in pages of 20 rows for speed: with 600 assignments, drawing every row took about
// 190 ms of the page's main-thread CPU time (layout 89 ms, style 23 ms) against 12 ms for a page of
// 20, on top of the engine's answer, so the first rows would paint well past 250 ms after the ask;
// the summary and the search cover every assignment either way.
inline constexpr long long kTransportPageSize = 20;

// {rows: [{assignmentId, studentId, name, fatherName, rollNo ("—"), className ("—"), routeName ("—"),
// feeText,
//   status, pill: {kind: "paid"|"partial"|"upcoming"|"due"|"overdue", text}, tint, action: {kind:
//   "history"|"collect"|"none", text}}] (one page), total (rows the filters keep), page, pages,
//  assignments (all of them), summary: {students, monthCollected, overdue, studentsWithDue,
//  collectedAll and their *Text forms}}. The summary covers every assignment, whatever the filters.
Json transportCollection(RecordStore& store, const TransportTableQuery& query);

// What the collection dialog opens with for a student and month: {studentId, name, routeName, fee,
//  feeText, pickup ("—"), alreadyPaid, alreadyPaidText, remaining, remainingText, monthText,
//  month, year, amount, receiptNo (the next, not reserved), unpaid: [{month, year, text, status
//  ("due"|"overdue"), feeText}] from joining to today's month (none of them chosen: the clerk ticks
//  what is paid), history: the five latest by date [{id, receiptNo, text}]}. Refuses "Student record not
//  found" without a student or an
// assignment.
Json transportCollectState(RecordStore& store, std::int64_t studentId, int month, int year,
                           const CalendarDay& today);

// The student's payments for the history view, latest month first: {name, routeName, feeText,
//  payments: [{id, monthText, receiptNo (empty when missing), date, mode, amountText}]}.
Json transportHistory(RecordStore& store, std::int64_t studentId);

// How a typed amount is booked across months given oldest first by what each still lacks: each
// month in turn takes as much as it lacks until the amount runs out; beyond their total nothing.
std::vector<std::int64_t> bookAcross(const std::vector<std::int64_t>& remaining, std::int64_t amount);

// Books one collection {studentId, month, year, months: [{month, year}] (the ticked ones; empty for
// the dialog's month alone), amount, date, mode, remarks} under one receipt number, every record in
// one transaction, checked against the payments as stored: "Valid amount daalo" for an amount that is
// empty, 0, negative, not a number or not whole rupees; "That month is not due for {name}" for a
// month before the joining month or more than twelve months after today's (the page's calendar
// day); a refusal when nothing is left to book. The receipt number is the engine's, taken in that
// transaction (a `receiptNo` in the values, the number the dialog showed, is not stored). Returns
// {receiptNo (as stored), ids, months: [{month, year, text, amount, amountText}], total, totalText}.
Json collectTransportFee(RecordStore& store, const Json& data, const CalendarDay& today);

} // namespace sorvint
