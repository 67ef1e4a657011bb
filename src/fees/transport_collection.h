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
//  ("due"|"overdue"), feeText, ticked}] from joining to today's month, history: the five latest by
//  date [{id, receiptNo, text}]}. Refuses "Student record not found" without a student or an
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
// the dialog's month alone), amount, date, receiptNo, mode, remarks} under one receipt number, every
// record in one transaction, checked against the payments as stored: "Valid amount daalo" for an
// amount that is empty, 0, negative, not a number or not whole rupees; a refusal when nothing is left
// to book or the receipt number is already used. Returns {receiptNo, ids, months: [{month, year,
// text, amount, amountText}], total, totalText}.
Json collectTransportFee(RecordStore& store, const Json& data);

} // namespace sorvint
