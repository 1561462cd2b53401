# Bash completion for zeltime: what may follow the words typed so far, as
# `zeltime complete` lists it (values, commands, then options); options
# only once the word begun starts with '-', or where nothing else may
# follow; file names where a value is of no known set (":files", or
# nothing listed). A registry key is completed up to its root's backslash
# and no space is added after it.
_zeltime() {
    local cur=${COMP_WORDS[COMP_CWORD]}
    local candidates words=() options=() word files=
    COMPREPLY=()
    candidates=$("${COMP_WORDS[0]}" complete -- "${COMP_WORDS[@]:1:COMP_CWORD-1}" 2>/dev/null)
    while IFS= read -r word; do
        [[ -z $word ]] && continue
        if [[ $word == :files ]]; then files=1; continue; fi
        if [[ $word == -* ]]; then options+=("$word"); else words+=("$word"); fi
    done <<<"$candidates"
    if [[ $cur == -* || (${#words[@]} -eq 0 && -z $files) ]]; then
        words+=("${options[@]}")
    fi
    if [[ ${#words[@]} -gt 0 && $cur != [./~]* ]]; then
        mapfile -t COMPREPLY < <(compgen -W "${words[*]//\\/\\\\}" -- "$cur")
        [[ ${COMPREPLY[0]} == *\\ ]] && compopt -o nospace
    fi
    if [[ ${#COMPREPLY[@]} -eq 0 && (-z $candidates || -n $files) && $cur != -* ]]; then
        mapfile -t COMPREPLY < <(compgen -f -- "$cur")
    fi
}
complete -o filenames -F _zeltime zeltime
