// One panel of the academic master: a form that adds or edits a record, the list of records beside it
// with an edit and a delete button on each row, and the question asked before a delete. Classes,
// subjects and activity subjects are three such panels; each says only what is its own.
//
// academicPanel(spec) reads the panel's elements by its prefix: <prefix>Form, <prefix>EditId,
// <prefix>FormTitle, <prefix>SaveBtn, <prefix>CancelBtn, <prefix>List and <prefix>Count. spec:
//   noun            'class': the buttons' labels ("Edit class Class 5"), the delete's question, and
//                   what the engine counts for it ('class', 'subject', 'activity': deletionPreview)
//   titles, buttons the form's title and save button, adding and editing: ['Add Subject', 'Edit Subject']
//   busyText        the save button's text while saving (none: it keeps its own)
//   guard           the page's saveGuard, shared by every save of the page
//   what            the records' name in a failed read: "Subjects could not be loaded: …"
//   load()          a promise of the records, in the engine's order
//   byClass         the records belong to classes: the form chooses one in <prefix>Class, and the
//                   list shows only the class <prefix>Filter names, if it names one
//   countText(n)    the count beside the list
//   empty(filtered) [icon, heading, text] of an empty list (filtered: the list shows one class)
//   drawRows(list, shown, row)  draws the rows; row(record, rowClass, parts) gives one with its buttons
//   editText        the edit button's text ('✏️' unless given)
//   fill(record), clear(), collect()  record into form, empty form, form as the save command takes it
//   focusOnEdit     the field that takes the cursor on editing; onEdit() runs before it takes it
//   save(form), savedText(editing, form), afterSave(form)  the save, its toast and what follows it
//   afterRefresh()  what follows a new read of the records (other lists that show them)
//   remove(id), deleteNote, deletedText(name), afterDelete()  the delete, its warning line, its toast
//                   (offering "↩ Undo") and what follows it, also after the undo
// Returns { records(), byId(id), refresh(), render(), fillClasses(classes), save(), edit(id),
// cancelEdit(), confirmDelete(id, name) }.
(function () {
  'use strict';

  const el = window.makeElement;

  function $(id) {
    return document.getElementById(id);
  }

  // After a save the form is ready for the next entry: focus on its first field still to fill
  // (the subject form keeps its class, so the subject's name), else its first field.
  function focusFormStart(form) {
    const fields = Array.prototype.filter.call(
      form.querySelectorAll('input:not([type="hidden"]):not([type="radio"]), select, textarea'),
      function (c) {
        return !c.disabled && c.getClientRects().length > 0;
      },
    );
    const empty = fields.find(function (c) {
      return c.value.trim() === '';
    });
    const target = empty || fields[0];
    if (target) target.focus();
  }

  // A class selector with the classes given, keeping its choice while that class is still there.
  function fillClassOptions(select, placeholder, classes) {
    const keep = select.value;
    select.textContent = '';
    const first = el('option', '', placeholder);
    first.value = '';
    select.appendChild(first);
    classes.forEach(function (c) {
      const o = el('option', '', c.name);
      o.value = String(c.id);
      select.appendChild(o);
    });
    select.value = keep;
    if (select.value !== keep) select.value = '';
  }

  function actionButton(text, label, onClick, extraClass) {
    const b = el('button', 'btn btn-sm btn-outline' + (extraClass ? ' ' + extraClass : ''), text);
    b.type = 'button';
    b.setAttribute('aria-label', label);
    b.title = label;
    b.addEventListener('click', onClick);
    return b;
  }

  function academicPanel(spec) {
    const p = spec.prefix;
    const form = $(p + 'Form');
    const editId = $(p + 'EditId');
    const title = $(p + 'FormTitle');
    const saveBtn = $(p + 'SaveBtn');
    const cancelBtn = $(p + 'CancelBtn');
    let records = [];

    function byId(id) {
      return (
        records.find(function (r) {
          return r.id === id;
        }) || null
      );
    }

    async function refresh() {
      try {
        records = await spec.load();
      } catch (err) {
        console.error('Academic ' + spec.what + ':', err);
        showToast(spec.what + ' could not be loaded: ' + err.message, 'error', 5000);
        return;
      }
      const editing = Number(editId.value);
      if (editing && !byId(editing)) cancelEdit();
      render();
      if (spec.afterRefresh) spec.afterRefresh();
    }

    function row(record, rowClass, parts) {
      const r = el('div', 'acad-row ' + rowClass);
      r.setAttribute('data-id', record.id);
      parts.forEach(function (part) {
        r.appendChild(part);
      });
      const actions = el('div', 'row-actions');
      actions.appendChild(
        actionButton(spec.editText || '✏️', 'Edit ' + spec.noun + ' ' + record.name, function () {
          edit(record.id);
        }),
      );
      actions.appendChild(
        actionButton(
          '🗑',
          'Delete ' + spec.noun + ' ' + record.name,
          function () {
            confirmDelete(record.id, record.name);
          },
          'btn-del',
        ),
      );
      r.appendChild(actions);
      return r;
    }

    function render() {
      const list = $(p + 'List');
      list.textContent = '';
      const filter = spec.byClass ? $(p + 'Filter').value : '';
      const shown = filter
        ? records.filter(function (r) {
            return r.classId === Number(filter);
          })
        : records;
      $(p + 'Count').textContent = spec.countText(shown.length);
      if (!shown.length) {
        list.appendChild(window.emptyState.apply(null, spec.empty(!!filter)));
        return;
      }
      spec.drawRows(list, shown, row);
    }

    function fillClasses(classes) {
      fillClassOptions($(p + 'Class'), '— Select Class —', classes);
      fillClassOptions($(p + 'Filter'), 'All Classes', classes);
    }

    function save() {
      return spec.guard.run(saveBtn, spec.busyText || null, async function () {
        const editing = !!editId.value;
        const entries = spec.collect();
        if (editing) entries.id = Number(editId.value);
        await spec.save(entries);
        showToast(spec.savedText(editing, entries));
        cancelEdit();
        await spec.afterSave(entries);
        focusFormStart(form);
      });
    }

    function edit(id) {
      const record = byId(id);
      if (!record) return;
      spec.fill(record);
      editId.value = String(record.id);
      title.textContent = spec.titles[1];
      saveBtn.textContent = spec.buttons[1];
      cancelBtn.classList.remove('hidden');
      if (spec.onEdit) spec.onEdit();
      $(spec.focusOnEdit).focus();
    }

    function cancelEdit() {
      spec.clear();
      editId.value = '';
      title.textContent = spec.titles[0];
      saveBtn.textContent = spec.buttons[0];
      cancelBtn.classList.add('hidden');
    }

    // The question names what the delete takes with it, as the engine counts it.
    function confirmDelete(id, name) {
      return confirmDeletion(
        spec.noun,
        id,
        ['Delete ' + spec.noun + ' ', { bold: name }, '?', { note: spec.deleteNote }],
        function () {
          remove(id, name);
        },
        'Delete',
      );
    }

    // The delete waits for the save under way, as a second save would. Its toast is not waited
    // for: its "↩ Undo" runs through the same guard.
    function remove(id, name) {
      return spec.guard.run(null, null, async function () {
        try {
          const answer = await spec.remove(id);
          undoToast(spec.deletedText(name), answer, { guard: spec.guard, reload: spec.afterDelete });
        } catch (err) {
          console.error('Academic ' + spec.noun + ' delete:', err);
          showToast('Delete mein error aaya: ' + err.message, 'error', 5000);
        }
        await spec.afterDelete();
      });
    }

    form.addEventListener('submit', function (e) {
      e.preventDefault();
      save();
    });
    cancelBtn.addEventListener('click', cancelEdit);
    if (spec.byClass) $(p + 'Filter').addEventListener('change', render);

    return {
      records: function () {
        return records;
      },
      byId: byId,
      refresh: refresh,
      render: render,
      fillClasses: fillClasses,
      save: save,
      edit: edit,
      cancelEdit: cancelEdit,
      confirmDelete: confirmDelete,
    };
  }

  window.academicPanel = academicPanel;
})();
