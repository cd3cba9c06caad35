# Stage timing for the set-up, test and CI scripts (sourced, bash).
#
#   stage NAME   ends the stage running (if any), printing how long it took,
#                and starts NAME; 'stage' alone only ends the running one.
#
# At exit the script prints every stage it ran with its time, so a slow run
# shows where the time went. COBALT_STAGE_LOG, when set, names a file each
# finished stage is appended to, so a script that calls others can gather
# their stages into one table.

cobalt_stage_name=""
cobalt_stage_started=$SECONDS
cobalt_stage_lines=()

stage() {
    if [ -n "$cobalt_stage_name" ]; then
        local line
        line=$(printf '%-34s %6d s' "$cobalt_stage_name" $((SECONDS - cobalt_stage_started)))
        cobalt_stage_lines+=("$line")
        echo "== stage done: $line"
        if [ -n "${COBALT_STAGE_LOG:-}" ]; then echo "$line" >>"$COBALT_STAGE_LOG"; fi
    fi
    cobalt_stage_name=${1:-}
    cobalt_stage_started=$SECONDS
    if [ -n "$cobalt_stage_name" ]; then echo "== stage: $cobalt_stage_name"; fi
}

cobalt_stage_summary() {
    local status=$?
    if [ -n "$cobalt_stage_name" ]; then
        [ "$status" -eq 0 ] || cobalt_stage_name="$cobalt_stage_name (failed)"
        stage
    fi
    if [ ${#cobalt_stage_lines[@]} -gt 0 ]; then
        echo "== stage times ($(basename "$0"), exit code $status, $SECONDS s in all)"
        printf '   %s\n' "${cobalt_stage_lines[@]}"
    fi
    return $status
}
trap cobalt_stage_summary EXIT
