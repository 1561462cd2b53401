# Bash completion for zeltime: the commands and options that may follow the
# words typed so far, as `zeltime complete` lists them; file names where an
# option or an argument takes a value.
_zeltime() {
    local cur=${COMP_WORDS[COMP_CWORD]}
    local candidates
    COMPREPLY=()
    candidates=$("${COMP_WORDS[0]}" complete -- "${COMP_WORDS[@]:1:COMP_CWORD-1}" 2>/dev/null)
    if [[ -n $candidates && $cur != [./~]* ]]; then
        mapfile -t COMPREPLY < <(compgen -W "$candidates" -- "$cur")
    fi
    if [[ ${#COMPREPLY[@]} -eq 0 ]]; then
        mapfile -t COMPREPLY < <(compgen -f -- "$cur")
    fi
}
complete -o filenames -F _zeltime zeltime
